// The shell's start with the page it serves: the launcher's, or a test page.
#pragma once

#include "plataforma/linux/shell/esquema.hpp"
#include "plataforma/shell.hpp"

namespace tkvl::plataforma::gtk {

Resultado<int> ejecutar_shell_con(std::vector<std::string> argumentos, ArranqueShell arranque, PaginaServida pagina);

}  // namespace tkvl::plataforma::gtk

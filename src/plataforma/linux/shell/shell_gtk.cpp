#include "plataforma/shell.hpp"

namespace tkvl::plataforma {

ResultadoShell ejecutar_shell(std::vector<std::string>, ArranqueShell) {
    return {1, "la ventana del launcher todavía no existe en esta plataforma"};
}

}  // namespace tkvl::plataforma

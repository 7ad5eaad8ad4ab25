// Starting FiveM on the player's behalf: the connect link handed to the program that is
// registered for its scheme, and the Windows folder whose programs (PowerShell) are run
// by their path through `ejecutar` (procesos.hpp).
#pragma once

#include "base/resultado.hpp"

#include <filesystem>
#include <string_view>

namespace tkvl::plataforma {

// The Windows folder: SystemRoot, else "C:\Windows".
std::filesystem::path carpeta_windows();

// Hands the link to the program registered for its scheme (where Windows has explorer.exe
// open it), detached and not waited for; fails when no program could be started for it.
Hecho abrir_con_programa_registrado(std::string_view enlace);

}  // namespace tkvl::plataforma

// The system's default browser for http and https, as the desktop chooses it: a small
// script that writes down every link it is given. Installed once per test program
// (soporte/principal.cpp), before GIO first reads the XDG folders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tkvl::prueba {

// The test program's own folder (soporte/principal.cpp), named by this variable.
inline constexpr const char* variable_entorno_pruebas = "TKVL_ENTORNO_PRUEBAS";

// Writes the script into that folder and makes it the default handler of http and
// https in the current XDG_DATA_HOME and XDG_CONFIG_HOME.
void instalar_navegador_prueba();

// A test's view of the browser: starts with no link opened.
class NavegadorPrueba {
public:
    NavegadorPrueba();
    static std::filesystem::path abiertos();
    // The links opened so far, sorted, once `cuantos` have arrived or the time is up.
    std::vector<std::string> esperar(std::size_t cuantos) const;
};

}  // namespace tkvl::prueba

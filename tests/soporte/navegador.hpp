// The system's default program for http and https, and the file manager for folders, as
// the desktop chooses them: a small script that writes down every link it is given.
// Installed once per test program (soporte/principal.cpp), before GIO first reads the
// XDG folders: GIO keeps the first handler it finds.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl::prueba {

// The test program's own folder (soporte/principal.cpp), named by this variable.
inline constexpr const char* variable_entorno_pruebas = "TKVL_ENTORNO_PRUEBAS";

// What the scripts stand for: the last one's, for text files, writes "texto: " before
// the link.
inline constexpr std::array<std::string_view, 4> tipos_navegador_prueba = {
    "x-scheme-handler/https", "x-scheme-handler/http", "inode/directory", "text/plain"};

// Writes the script into that folder and makes it the default handler of those types in
// the current XDG_DATA_HOME and XDG_CONFIG_HOME.
void instalar_navegador_prueba();

// A test's view of the script: starts with no link opened. The types it is used for
// must be among those above (std::invalid_argument otherwise).
class NavegadorPrueba {
public:
    explicit NavegadorPrueba(std::vector<std::string> tipos = {"x-scheme-handler/https", "x-scheme-handler/http"});
    static std::filesystem::path abiertos();
    // The links opened so far, sorted, once `cuantos` have arrived or the time is up.
    std::vector<std::string> esperar(std::size_t cuantos) const;
};

}  // namespace tkvl::prueba

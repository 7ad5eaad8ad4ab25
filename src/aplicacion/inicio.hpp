// What `main` does before the shell exists: the environment, the API base address,
// the command line and the self-check report.
#pragma once

#include "base/json.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tkvl {

// Removes the web view override variables from the process environment.
void limpiar_entorno_webview();

// TKVL_API when set and not empty, else the embedded `api`; every trailing "/" removed.
std::string elegir_base_api(const std::optional<std::string>& entorno, const std::optional<std::string>& integrada);

struct LineaComandos {
    std::optional<std::filesystem::path> informe;  // set in report mode
    bool oculto = false;
};
// `argumentos` starts with the program's own path.
LineaComandos leer_linea_comandos(const std::vector<std::string>& argumentos);

Json informe_comprobacion();
// Writes the report; a failure is ignored.
void escribir_informe(const std::filesystem::path& ruta);

}  // namespace tkvl

/*
 * Holds start-up helpers that share no state: one strips environment variables, two turn raw input
 * into settled values, and two build and write a JSON self-check.
 */
#include "aplicacion/inicio.hpp"

#include "actualizador/firma.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/sistema.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tkvl {

void limpiar_entorno_webview() {
    for (const char* nombre : {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                               "WEBVIEW2_USER_DATA_FOLDER", "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
                               "WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER"}) {
        // WebView2 consults these variables when its environment is created, so this has to run
        // before that. A variable that cannot be removed ends the process instead of letting it
        // start with the override in force.
        if (const auto quitada = plataforma::quitar_variable_entorno(nombre); !quitada) {
            std::fprintf(stderr, "%s: %s\n", nombre, quitada.fallo().c_str());
            std::abort();
        }
    }
}

std::string elegir_base_api(const std::optional<std::string>& entorno, const std::optional<std::string>& integrada) {
    // An empty environment value counts as unset. "host/api//" becomes "host/api"; a value of
    // slashes alone ends up empty and does not fall back to the embedded one.
    std::string base = entorno && !entorno->empty() ? *entorno : integrada.value_or("");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

LineaComandos leer_linea_comandos(const std::vector<std::string>& argumentos) {
    LineaComandos linea;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        // The first match returns at once, so oculto stays false even if --oculto came earlier.
        // Whatever follows is taken as the path, even another option.
        if (argumentos[i] == "--comprobar") {
            linea.informe = i + 1 < argumentos.size() ? std::filesystem::path(argumentos[i + 1])
                                                      : std::filesystem::path("comprobar.json");
            return linea;
        }
    }
    for (const auto& argumento : argumentos)
        if (argumento == "--oculto") linea.oculto = true;
    return linea;
}

Json informe_comprobacion() {
    const auto documento = config_integrada();
    const auto valor = [&](const char* clave) {
        // A missing document, a non-object or an absent key gives a default Json, so the report
        // has the same keys either way.
        return documento && documento->is_object() && documento->contains(clave) ? (*documento)[clave] : Json();
    };
    Json informe = Json::object();
    informe["version"] = version();
    informe["api"] = valor("api");
    informe["conexion"] = valor("conexion");
    informe["claves"] = claves_firma().size();
    informe["identificador"] = std::string(identidad::identificador);
    informe["pruebas"] = false;
    return informe;
}

void escribir_informe(const std::filesystem::path& ruta) {
    std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
    if (salida) salida << imprimir_json(informe_comprobacion());
}

}  // namespace tkvl

// Process-wide cells, the log, folders, the clock and small shared helpers.
#pragma once

#include "base/http.hpp"
#include "base/json.hpp"
#include "plataforma/aplicacion.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl {

// Set-once cells: a second write is ignored.
void fijar_app(std::shared_ptr<plataforma::Aplicacion> app);
bool hay_app();
// Stops the program with "la app aún no ha arrancado" while unset.
plataforma::Aplicacion& app();

void fijar_version(std::string version);
const std::string& version();  // "0.0.0" while unset

void fijar_base_api(std::string base);
const std::string& base_api();  // empty while unset

// The one HTTP client: User-Agent and a 15-second connection time-out.
const ClienteHttp& cliente_http();

// Quitting flag: set by `salir_app`, never cleared.
bool saliendo();

// Sends an event to the main window; dropped while the handle is unset or the name
// is not a valid event name.
void emitir_a_principal(std::string_view evento, Json payload);

// Appends one line to launcher.log, moving a file past 512 KiB aside first.
void escribir_log(std::string_view mensaje);

std::filesystem::path carpeta_datos();
std::filesystem::path carpeta_local();

std::uint64_t ahora_ms();
// The clock rule on a count of 100-nanosecond units since 1601-01-01 UTC.
std::uint64_t ms_desde_1601(std::uint64_t unidades);

bool es_verdadero(const Json& valor);

void salir_app();

std::filesystem::path ruta_ejecutable();
Hecho abrir_con_sistema(std::string_view texto);
Hecho abrir_carpeta_con_sistema(const std::filesystem::path& carpeta);
bool instalado();

// The embedded configuration document, parsed afresh; none when it does not parse.
std::optional<Json> config_integrada();
std::optional<std::string> config_texto(std::string_view clave);
// The document's exact text.
std::string_view config_documento();

}  // namespace tkvl

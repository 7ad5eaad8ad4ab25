// The connect routine: FiveM started towards the server, with the log watcher restarted.
#pragma once

#include "base/json.hpp"
#include "juego/vigilante.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

// The reply object: `ok` true with `pruebas`, or `ok` false with `error`. Never throws.
asio::awaitable<Json> conectar();

struct DireccionElegida {
    std::optional<std::string> direccion;
    bool pruebas = false;
};

// The test server's address for a tester who turned it on (the account's, else the
// `launcher` record's) when it is a valid address; otherwise the normal one.
DireccionElegida elegir_direccion(const Json& ajustes, bool tester, const Json& cuenta, const Json& launcher,
                                  const std::optional<std::string>& conexion);

// A script's text as PowerShell's -EncodedCommand takes it: UTF-16LE, no byte-order mark.
std::string utf16le_powershell(std::string_view texto);
// The Base64 of those bytes.
std::string comando_codificado(std::string_view texto);

std::string_view guion_limpieza();
std::string_view guion_acceso_directo();

// Blank-free arguments as they are; others in double quotes with each quote escaped.
std::string unir_argumentos(const std::vector<std::string>& argumentos);

// The running watcher's stop flag is taken out and set, so that watcher ends at its next
// pass; then the new watcher's flag is stored. A flag that an overlapping call stored in
// between is set too, so that only one watcher outlives the overlap.
void parar_vigilante_actual();
void guardar_vigilante_actual(Bandera parar_vigilante);

// The PowerShell limits. Tests shorten them; the product keeps these values.
struct LimitesConectar {
    std::chrono::milliseconds limpieza{15'000};
    std::chrono::milliseconds acceso_directo{20'000};
};
void fijar_limites_conectar(LimitesConectar limites);

// For tests: the present of the relaunch guard (milliseconds since 1970); none: the
// system's clock.
void fijar_reloj_conectar(std::optional<std::int64_t> ahora);

// For tests: the last accepted start (0: none) and no watcher running.
void reiniciar_conectar(std::int64_t ultimo_arranque = 0);

}  // namespace tkvl

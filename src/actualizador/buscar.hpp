// One update check: the channel's description, the comparison, the streamed download
// with its size, digest and signature checks, and the prepared installer.
#pragma once

#include "base/http.hpp"
#include "base/resultado.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace tkvl {

struct OpcionesBusqueda {
    // Base64 SPKI DER texts of the keys whose signatures are trusted.
    std::vector<std::string> claves;
    // The longest wait for the next piece of the installer.
    std::chrono::milliseconds espera_pieza{std::chrono::seconds(60)};
    // The free bytes of the update folder's disk; none: the system's answer.
    std::function<Resultado<std::uint64_t>(const std::filesystem::path&)> espacio_libre{};
};

// The built-in keys and the 60-second wait.
OpcionesBusqueda opciones_busqueda();

asio::awaitable<Hecho> buscar_actualizacion(OpcionesBusqueda opciones);

// A GET of "{api}/descargas/{archivo}" on the shared client; on the beta channel it
// carries the stored session as a bearer token. Time-outs are the caller's.
PeticionHttp peticion_descarga(std::string_view archivo, bool beta);

// Group 1 of the pattern's first match, trimmed of white space and then of quotes at
// both ends; none without a match or when the pattern does not compile.
std::optional<std::string> campo_yml(std::string_view texto, std::string_view patron);

// Three numbers of one to four digits, optionally "-beta." and a fourth.
const re2::RE2& regex_version();

// Deletes the file (errors ignored) and fails with the text.
Fallo borrar_sin_error(const std::filesystem::path& ruta, std::string texto);

}  // namespace tkvl

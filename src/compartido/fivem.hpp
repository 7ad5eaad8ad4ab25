// The local FiveM client: its folders and executable, whether it is installed or
// running, its newest log, folder sizes. Nothing here changes FiveM's files.
#pragma once

#include "plataforma/archivo.hpp"

#include <asio/awaitable.hpp>
#include <re2/re2.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl {

struct ArchivoReciente {
    std::filesystem::path ruta;
    std::string nombre;        // invalid Unicode replaced by U+FFFD
    std::int64_t modificado;   // 100-nanosecond units since 1601-01-01 UTC
    std::uint64_t tamano;
    plataforma::IdentidadArchivo identidad;  // the file that was listed
};

// Compiled once, at first use.
const RE2& regex_proceso_fivem();
const RE2& regex_log_fivem();

// LOCALAPPDATA\FiveM\FiveM.app when that folder exists; none without LOCALAPPDATA.
std::optional<std::filesystem::path> carpeta_fivem();
// FiveM.exe in the FiveM folder, else in FiveM.app.
std::optional<std::filesystem::path> exe_fivem();
// The "fivem" protocol has a handler, or its open command is registered, or FiveM.exe exists.
bool fivem_instalado();

// The newest regular file whose name the pattern matches; on equal times the one
// listed first. With `rechazar`, a link at the folder's name lists nothing, and an entry
// that is a link or a file with more than one name is no candidate.
std::optional<ArchivoReciente> archivo_mas_reciente(const std::filesystem::path& carpeta, const RE2& patron,
                                                    plataforma::Enlaces enlaces = plataforma::Enlaces::seguir);
std::optional<ArchivoReciente> log_fivem_reciente();

// Bytes under a path; links are counted as entries, never entered.
std::uint64_t tamano_carpeta(const std::filesystem::path& ruta);

// Whether the process list's CSV text (tasklist /FO CSV /NH) names a FiveM process.
bool salida_muestra_fivem(std::string_view salida);

// Whether the system's process list shows FiveM (8-second limit; any failure: false).
// Holds no worker thread; abandoning the wait leaves the listing to finish by itself.
asio::awaitable<bool> fivem_abierto();

}  // namespace tkvl

// Small system services: the shell's "open", the running executable, known folders.
#pragma once

#include "base/resultado.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl::plataforma {

// Opens a URL in the default browser or a path in the file manager; done when the
// system accepted it. A path that does not exist fails.
Hecho abrir_con_sistema(std::string_view texto);
// Opens a folder in the file manager, only when the path is a folder as the open itself
// says; the program is the one for folders whatever the name holds by the time it looks.
Hecho abrir_carpeta_con_sistema(const std::filesystem::path& carpeta);

// The running executable's full path; empty when unknown.
std::filesystem::path ruta_ejecutable();

// A variable of the process environment; none when unset or not valid UTF-8.
std::optional<std::string> variable_entorno(const char* nombre);
// Removes a variable from the process environment. Call it only before other threads
// start.
Hecho quitar_variable_entorno(const char* nombre);

// Facts about this computer for bug reports; none where a value cannot be read.
struct DatosEquipo {
    std::optional<std::string> sistema;     // name and version, e.g. "Linux 6.1.0-13-amd64"
    std::optional<std::uint64_t> memoria;   // total physical memory in bytes
    std::optional<std::string> procesador;  // the model name as the system reports it
};
DatosEquipo datos_equipo();

// The user's roaming application data folder: APPDATA, else the XDG config folder.
std::optional<std::filesystem::path> carpeta_appdata();
// The user's local application data folder: LOCALAPPDATA, else the XDG data folder.
std::optional<std::filesystem::path> carpeta_localappdata();

}  // namespace tkvl::plataforma

namespace tkvl::plataforma {

// Appends the bytes with one write to a file opened for appending (created when
// missing) and closed again; fails when it cannot be opened or written whole, or when
// the name is a link.
Hecho anadir_a_archivo(const std::filesystem::path& ruta, std::string_view datos);

// Writes the whole file through a temporary file beside it, renamed over the old one, so
// a crash or a full disk never leaves it cut short; `privado` makes it readable by the
// user alone. The temporary file is always a new one: what was at its name is removed,
// never written through. When anything fails the old file is untouched.
Hecho reemplazar_archivo(const std::filesystem::path& ruta, std::string_view datos, bool privado = false);

// Moves `ruta` to `destino` (replacing it) when it is larger than `limite` bytes.
// Writers that find the same file too large at once move it only once; a lock that
// another program holds on it is never waited for (the move is left to a later call).
void apartar_si_mayor(const std::filesystem::path& ruta, const std::filesystem::path& destino,
                      std::uintmax_t limite);

// Milliseconds-capable wall clock: 100-nanosecond units since 1601-01-01 UTC.
std::uint64_t reloj_unidades_1601();

}  // namespace tkvl::plataforma

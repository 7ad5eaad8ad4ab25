// The settings store (ajustes.json) and the autostart entry that follows `inicioWindows`.
#pragma once

#include "base/http.hpp"
#include "base/json.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tkvl {

using Ajustes = Json;

// The nine keys the page may change.
inline constexpr std::array<std::string_view, 9> ajustes_permitidos = {
    "cerrarAlConectar", "bandeja",           "inicioWindows",        "avisos",         "versionesPrueba",
    "servidorPruebas",  "modoDesarrollador", "desarrolladorVisible", "novedadesVistas"};

// The file holds a few hundred bytes, but `avisoVisto` keeps a staff notice whole, and one
// reply of the web site may carry a notice up to the body bound (printed again it is no
// longer than in the reply); the rest leaves room for the other keys. A larger file is not
// ours and reads as the defaults, and none is ever written.
inline constexpr std::uint64_t limite_archivo_ajustes = maximo_cuerpo_http + (1u << 20);

Ajustes ajustes_por_defecto();
std::filesystem::path ruta_ajustes();

// Defaults overlaid by the file; takes no lock (only the two operations below call it).
Ajustes cargar_ajustes();

Ajustes leer_ajustes();
bool ajuste_bool(std::string_view clave);

// Applies the acceptable changes (only the listed keys when a list is given), writes
// the whole record and gives it back.
Ajustes guardar_ajustes(const Json& cambios, std::optional<std::span<const std::string_view>> claves = std::nullopt);

// The same, telling whether the record reached the file: what follows a setting outside
// the file (the autostart entry) must follow only a record that did.
struct AjustesGuardados {
    Ajustes ajustes;
    bool guardado = false;
};
AjustesGuardados guardar_ajustes_comprobando(const Json& cambios,
                                             std::optional<std::span<const std::string_view>> claves);

// The autostart text for this executable: "\"<path>\" --oculto".
std::string texto_inicio_windows();
void sincronizar_inicio_windows(bool activado);

inline constexpr std::string_view clave_run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace tkvl

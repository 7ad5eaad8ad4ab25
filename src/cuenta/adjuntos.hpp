// FiveM's newest log and crash dump as attachments of a bug report.
#pragma once

#include "base/json.hpp"
#include "compartido/fivem.hpp"

#include <re2/re2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tkvl {

// Compiled once, at first use.
const RE2& regex_log_citizenfx();
const RE2& regex_volcado();

struct AdjuntosReporte {
    Json archivos = Json::array();    // {nombre, datos}: gzip in Base64
    std::vector<std::string> etiquetas;  // "log <name>", "crash <name>"; the log first
};

// Blocking; never fails: what cannot be attached is left out.
AdjuntosReporte adjuntos_reporte(bool log, bool crash);

// The last 2 MiB of the log as it was when picked; none when it cannot be read whole
// (a log that shrank meanwhile included).
std::optional<std::vector<std::uint8_t>> leer_final_log(const ArchivoReciente& log);

// Tests fix the present (a Windows file time) that the dump's age is taken from; none:
// the system's clock.
void fijar_reloj_adjuntos(std::optional<std::int64_t> ahora);

}  // namespace tkvl

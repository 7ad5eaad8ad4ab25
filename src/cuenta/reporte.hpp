// The bug report to the staff: the body of the page's command `reporte`.
#pragma once

#include "base/json.hpp"
#include "plataforma/comando.hpp"
#include "plataforma/sistema.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tkvl {

// The one-line summary of the computer and the launcher, parts joined with " · ".
std::string resumen_equipo(const plataforma::DatosEquipo& equipo, bool fivem, const std::vector<std::string>& etiquetas);

// The whole report and its reply to the page; `limite` bounds the web request.
asio::awaitable<Json> enviar_reporte(Json datos, std::chrono::milliseconds limite = std::chrono::seconds(60));

// Reads the argument `datos` itself and answers the call once the report has ended.
asio::awaitable<void> reporte(plataforma::LlamadaComando llamada);

}  // namespace tkvl

// The bug report to the staff: the body of the page's command `reporte`.
#pragma once

#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>

namespace tkvl {

// Reads the argument `datos` itself and answers the call once the report has ended.
asio::awaitable<void> reporte(plataforma::LlamadaComando llamada);

}  // namespace tkvl

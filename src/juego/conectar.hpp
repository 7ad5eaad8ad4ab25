// The connect routine: FiveM started towards the server.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace tkvl {

// The reply object: `ok` true with `pruebas`, or `ok` false with `error`.
asio::awaitable<Json> conectar();

// While the routine cannot run in this build: the text with which the command
// `conectar` refuses the call. None once it can.
std::optional<std::string> conectar_pendiente();

}  // namespace tkvl

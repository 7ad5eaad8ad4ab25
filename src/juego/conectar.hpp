// The connect routine: FiveM started towards the server.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>

namespace tkvl {

// The reply object: `ok` true with `pruebas`, or `ok` false with `error`.
asio::awaitable<Json> conectar();

}  // namespace tkvl

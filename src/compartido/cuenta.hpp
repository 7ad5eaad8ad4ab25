// The signed-in player's account value, its refresh from the web API and the sign-out
// notice to the web site.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace tkvl {

// Tells the web site in a task of its own; returns at once, the outcome is dropped.
void salir_en_web(std::string token);
void olvidar_cuenta();
std::optional<Json> clonar_cuenta();
bool es_tester();

// Reads the signed-in player's record into the account value; yields a copy of the
// account stored afterwards, or null.
asio::awaitable<Json> refrescar_usuario();

}  // namespace tkvl

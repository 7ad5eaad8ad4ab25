// The signed-in player's account value and the sign-out notice to the web site.
#pragma once

#include "base/json.hpp"

#include <optional>
#include <string>

namespace tkvl {

// Tells the web site in a task of its own; returns at once, the outcome is dropped.
void salir_en_web(std::string token);
void olvidar_cuenta();
std::optional<Json> clonar_cuenta();
bool es_tester();

}  // namespace tkvl

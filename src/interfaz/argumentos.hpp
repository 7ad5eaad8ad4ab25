// Reading the one argument a command takes from its call.
#pragma once

#include "base/json.hpp"
#include "plataforma/comando.hpp"

#include <optional>
#include <string_view>

namespace tkvl {

// The value under `clave`, of whatever JSON kind. When the key is missing the call is
// refused here and none is given: the command must then do nothing at all.
std::optional<Json> leer_argumento(const plataforma::LlamadaComando& llamada, std::string_view clave);

}  // namespace tkvl

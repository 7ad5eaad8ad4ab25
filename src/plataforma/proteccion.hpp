// Protecting bytes for the current user, as the system's data protection does: only
// the same user on the same machine can undo it. The result carries no other secret.
#pragma once

#include "base/resultado.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tkvl::plataforma {

// Fails when the system refuses.
Resultado<std::vector<std::uint8_t>> proteger_datos(std::span<const std::uint8_t> datos);
// Fails for a damaged blob or one protected by another user or machine.
Resultado<std::vector<std::uint8_t>> desproteger_datos(std::span<const std::uint8_t> datos);

}  // namespace tkvl::plataforma

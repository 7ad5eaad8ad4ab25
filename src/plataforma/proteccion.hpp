// Protecting bytes for the current user, as the system's data protection does: only
// the same user on the same machine can undo it. The result carries no other secret.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tkvl::plataforma {

// None when the system refuses.
std::optional<std::vector<std::uint8_t>> proteger_datos(std::span<const std::uint8_t> datos);
// None for a damaged blob or one protected by another user or machine.
std::optional<std::vector<std::uint8_t>> desproteger_datos(std::span<const std::uint8_t> datos);

}  // namespace tkvl::plataforma

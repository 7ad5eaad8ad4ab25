// Base64 with the standard alphabet and padding (RFC 4648, section 4).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

std::string codificar_base64(std::span<const std::uint8_t> datos);
// The bytes of a text.
std::string codificar_base64(std::string_view datos);

// Strict: only the alphabet, a length that is a multiple of four, "=" only as the last
// one or two characters and no bits set past the data. No white space is skipped.
std::optional<std::vector<std::uint8_t>> decodificar_base64(std::string_view texto);

}  // namespace tkvl

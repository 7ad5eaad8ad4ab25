// Undoing an attachment's encoding in tests: Base64, then one gzip member.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tkvl::prueba {

// Strict standard Base64 with padding; none when the text is not that.
std::optional<std::string> desde_base64(std::string_view texto);
// The content of exactly one gzip member; none when it is not one.
std::optional<std::string> descomprimir_gzip(std::string_view gzip);

}  // namespace tkvl::prueba

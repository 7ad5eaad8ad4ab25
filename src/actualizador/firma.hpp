// Trusted update-signing keys and the signature check.
#pragma once

#include <string>
#include <vector>

namespace tkvl {

// The Base64 SPKI DER texts of the trusted Ed25519 keys from the built-in document.
std::vector<std::string> claves_firma();

}  // namespace tkvl

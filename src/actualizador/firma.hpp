// Trusted update-signing keys and the signature check.
#pragma once

#include "base/resultado.hpp"

#include <asio/awaitable.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

// The Base64 SPKI DER texts of the trusted Ed25519 keys from the built-in document.
std::vector<std::string> claves_firma();

// The identifying first line of the signed text, shared with the release process.
inline constexpr std::string_view linea_firma = "TKVL-LAUNCHER";

// The three lines the release signs: the identifying line, the version, the hex digest.
std::string mensaje_firmado(std::string_view version, std::string_view sha512_hex);

// Fetches "<installer>.sig" and checks it against every usable key of `claves`. On a
// failure the partial file is deleted first and the text says why.
asio::awaitable<Hecho> comprobar_firma(const std::string& instalador, bool beta, const std::string& version,
                                       const std::string& sha512_hex, const std::filesystem::path& parcial,
                                       const std::vector<std::string>& claves);

}  // namespace tkvl

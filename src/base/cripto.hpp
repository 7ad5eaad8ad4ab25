// Small cryptographic helpers over OpenSSL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tkvl {

// Fills the bytes from the system's cryptographically secure source; false when it fails.
[[nodiscard]] bool bytes_aleatorios(std::span<std::uint8_t> destino);

// Compares without letting the time depend on where the texts first differ.
bool iguales_en_tiempo_constante(std::string_view a, std::string_view b);

// AES-256-GCM with no associated data: `cifrado` ends with the 16-byte tag. None when
// the key or nonce has the wrong length or the tag does not verify.
std::optional<std::vector<std::uint8_t>> descifrar_aes_256_gcm(std::span<const std::uint8_t> clave,
                                                               std::span<const std::uint8_t> nonce,
                                                               std::span<const std::uint8_t> cifrado);

// Standard alphabet with padding; none for any other text.
std::optional<std::vector<std::uint8_t>> decodificar_base64(std::string_view texto);

}  // namespace tkvl

// Small cryptographic helpers over OpenSSL: random bytes, constant-time comparison,
// AES-256-GCM, SHA-512 digests and Ed25519 signature checks.
#pragma once

#include "base/base64.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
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

using Digesto512 = std::array<std::uint8_t, 64>;

// A running SHA-512: fed piece by piece, finished once.
class Sha512 {
public:
    Sha512();
    ~Sha512();
    Sha512(Sha512&&) noexcept;
    Sha512& operator=(Sha512&&) noexcept;

    void anadir(std::span<const std::uint8_t> datos);
    void anadir(std::string_view datos);
    // The digest of everything fed; the state is used up.
    Digesto512 terminar();

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

Digesto512 sha512(std::string_view datos);

// Lower-case hexadecimal digits, two per byte.
std::string hexadecimal(std::span<const std::uint8_t> datos);

// Whether the 64-byte signature verifies over the message with the 32-byte public key
// (RFC 8032, pure Ed25519). A key that is not a valid point never verifies.
bool verificar_ed25519(std::span<const std::uint8_t, 32> clave, std::string_view mensaje,
                       std::span<const std::uint8_t, 64> firma);

}  // namespace tkvl

// SHA-512 digests and Ed25519 signature checks (OpenSSL).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tkvl {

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

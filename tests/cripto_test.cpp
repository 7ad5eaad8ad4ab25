#include "base/cripto.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace tkvl {
namespace {

std::vector<std::uint8_t> desde_hex(std::string_view hex) {
    std::vector<std::uint8_t> salida;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) salida.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return salida;
}

TEST(Sha512, ValoresConocidosEnUnoYEnTrozos) {
    EXPECT_EQ(hexadecimal(sha512("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
              "454d4423643ce80e2a9ac94fa54ca49f");
    Sha512 trozos;
    for (const char* trozo : {"a", "", "bc"}) trozos.anadir(std::string_view(trozo));
    EXPECT_EQ(trozos.terminar(), sha512("abc"));
}

TEST(Ed25519, VectorDeRfc8032YFirmasQueNoValen) {
    const auto clave = desde_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    auto firma = desde_hex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
        "5141438e7a100b");
    const std::span<const std::uint8_t, 32> k(clave.data(), 32);
    EXPECT_TRUE(verificar_ed25519(k, "", std::span<const std::uint8_t, 64>(firma.data(), 64)));
    EXPECT_FALSE(verificar_ed25519(k, "x", std::span<const std::uint8_t, 64>(firma.data(), 64)));
    firma[10] ^= 1;
    EXPECT_FALSE(verificar_ed25519(k, "", std::span<const std::uint8_t, 64>(firma.data(), 64)));
}

}  // namespace
}  // namespace tkvl

#include "base/base64.hpp"
#include "base/cripto.hpp"
#include "base/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tkvl {
namespace {

std::vector<std::uint8_t> bytes(std::string_view texto) { return {texto.begin(), texto.end()}; }

std::vector<std::uint8_t> desde_hex(std::string_view hex) {
    std::vector<std::uint8_t> salida;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) salida.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return salida;
}

TEST(Base64, CodificaConRellenoYDecodificaSoloLaFormaEstricta) {
    const struct {
        const char* claro;
        const char* texto;
    } vectores[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                    {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& v : vectores) {
        EXPECT_EQ(codificar_base64(bytes(v.claro)), v.texto) << v.claro;
        EXPECT_EQ(codificar_base64(std::string_view(v.claro)), v.texto) << v.claro;
        EXPECT_EQ(decodificar_base64(v.texto), bytes(v.claro)) << v.texto;
    }
    for (const char* malo : {"Zg", "Zg=", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zh==", "Zm9=", "=Zm9", "Zg==Zm9v", "Zm=v"})
        EXPECT_FALSE(decodificar_base64(malo)) << malo;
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

std::string rechazo(std::string_view texto) {
    const auto leida = leer_version_semantica(texto);
    return leida ? "" : leida.fallo();
}

TEST(VersionSemantica, LeeLasFormasValidasYRechazaLasDemasDiciendoPorQue) {
    for (const char* buena : {"0.0.0", "2.0.2", "2.0.2-beta.12", "1.0.0-alpha.1+build.5", "10.20.30", "1.0.0-0A.is.legal"})
        EXPECT_EQ(rechazo(buena), "") << buena;
    for (const char* mala : {"02.0.2", "2.00.2", "2.0", "2.0.2.1", "v2.0.2", "2.0.2-", "2.0.2-beta..1", "2.0.2-01",
                             "2.0.2+", "99999999999999999999.0.0", "", "2.0.2-beta_1"}) {
        const auto motivo = rechazo(mala);
        EXPECT_NE(motivo, "") << mala;
        EXPECT_NE(motivo.find(std::string("«") + mala + "»"), std::string::npos) << motivo;
    }
}

TEST(VersionSemantica, PrecedenciaDeLaNorma) {
    const auto v = [](std::string_view texto) { return *leer_version_semantica(texto); };
    // Section 11's example chain, then the cases the update check relies on.
    const std::vector<std::string> orden = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                            "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "2.0.1",
                                            "2.0.2-beta.3", "2.0.2-beta.12", "2.0.2", "2.0.10", "2.1.0", "10.0.0"};
    for (std::size_t i = 0; i + 1 < orden.size(); ++i) {
        EXPECT_TRUE(comparar_precedencia(v(orden[i]), v(orden[i + 1])) < 0) << orden[i] << " < " << orden[i + 1];
        EXPECT_TRUE(comparar_precedencia(v(orden[i + 1]), v(orden[i])) > 0) << orden[i + 1] << " > " << orden[i];
    }
    EXPECT_TRUE(comparar_precedencia(v("2.0.2+a"), v("2.0.2+b")) == 0);
}

}  // namespace
}  // namespace tkvl

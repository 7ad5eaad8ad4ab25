#include "base/cripto.hpp"

#include <openssl/evp.h>

#include <new>

namespace tkvl {

struct Sha512::Estado {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

Sha512::Sha512() : estado_(std::make_unique<Estado>()) {
    if (!estado_->ctx || EVP_DigestInit_ex(estado_->ctx.get(), EVP_sha512(), nullptr) != 1) throw std::bad_alloc();
}

Sha512::~Sha512() = default;
Sha512::Sha512(Sha512&&) noexcept = default;
Sha512& Sha512::operator=(Sha512&&) noexcept = default;

void Sha512::anadir(std::span<const std::uint8_t> datos) { EVP_DigestUpdate(estado_->ctx.get(), datos.data(), datos.size()); }

void Sha512::anadir(std::string_view datos) { EVP_DigestUpdate(estado_->ctx.get(), datos.data(), datos.size()); }

Digesto512 Sha512::terminar() {
    Digesto512 digesto{};
    unsigned int largo = 0;
    EVP_DigestFinal_ex(estado_->ctx.get(), digesto.data(), &largo);
    return digesto;
}

Digesto512 sha512(std::string_view datos) {
    Sha512 suma;
    suma.anadir(datos);
    return suma.terminar();
}

std::string hexadecimal(std::span<const std::uint8_t> datos) {
    static constexpr char cifras[] = "0123456789abcdef";
    std::string texto;
    texto.reserve(datos.size() * 2);
    for (const auto byte : datos) {
        texto += cifras[byte >> 4];
        texto += cifras[byte & 15];
    }
    return texto;
}

bool verificar_ed25519(std::span<const std::uint8_t, 32> clave, std::string_view mensaje,
                       std::span<const std::uint8_t, 64> firma) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publica(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, clave.data(), clave.size()), EVP_PKEY_free);
    if (!publica) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, publica.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), firma.data(), firma.size(), reinterpret_cast<const unsigned char*>(mensaje.data()),
                            mensaje.size()) == 1;
}

}  // namespace tkvl

/*
 * Wraps OpenSSL behind standard C++ types and reports failure as false, none or, in the Sha512
 * constructor, std::bad_alloc. OpenSSL objects sit in a unique_ptr with their own free function,
 * so early returns release them. Sha512 needs an order: construct, feed with anadir, then call
 * terminar once, as sha512 does for a single text.
 */
#include "base/cripto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace tkvl {

bool bytes_aleatorios(std::span<std::uint8_t> destino) {
    // RAND_bytes takes an int, so a larger size would not survive the cast.
    if (destino.size() > INT_MAX) return false;
    return RAND_bytes(destino.data(), static_cast<int>(destino.size())) == 1;
}

bool iguales_en_tiempo_constante(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match
    // first. Only the contents are compared in constant time, not the lengths.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::vector<std::uint8_t>> descifrar_aes_256_gcm(std::span<const std::uint8_t> clave,
                                                               std::span<const std::uint8_t> nonce,
                                                               std::span<const std::uint8_t> cifrado) {
    constexpr std::size_t largo_etiqueta = 16;
    // Twelve bytes is OpenSSL's default GCM nonce length, so no call is needed to set it. Input of
    // exactly 16 bytes is valid and means an empty plaintext.
    if (clave.size() != 32 || nonce.size() != 12 || cifrado.size() < largo_etiqueta || cifrado.size() > INT_MAX)
        return std::nullopt;
    const std::size_t largo = cifrado.size() - largo_etiqueta;
    std::vector<std::uint8_t> etiqueta(cifrado.end() - largo_etiqueta, cifrado.end());
    std::vector<std::uint8_t> claro(largo);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int escrito = 0, final = 0;
    // Order matters: the tag must be set before EVP_DecryptFinal_ex, which checks it. Until that
    // call returns 1 the bytes in claro are unverified, so they leave this function only after the
    // whole chain succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave.data(), nonce.data()) != 1 ||
        // A null output would make the update count as associated data.
        (largo > 0 && EVP_DecryptUpdate(ctx.get(), claro.data(), &escrito, cifrado.data(), static_cast<int>(largo)) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(largo_etiqueta), etiqueta.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), claro.data() + escrito, &final) != 1)
        return std::nullopt;
    return claro;
}

// Defined here so that the header needs no OpenSSL types. The destructor and moves are defaulted
// in this file for the same reason: unique_ptr needs the complete type there.
struct Sha512::Estado {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

Sha512::Sha512() : estado_(std::make_unique<Estado>()) {
    if (!estado_->ctx || EVP_DigestInit_ex(estado_->ctx.get(), EVP_sha512(), nullptr) != 1) throw std::bad_alloc();
}

Sha512::~Sha512() = default;
// A moved-from object holds a null estado_, so it may only be destroyed or assigned to.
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
    // The digest argument stays null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, publica.get()) != 1) return false;
    // The result is 1 for a match, 0 for a mismatch and possibly negative on error, so it must be
    // compared with 1, not used as a truth value.
    return EVP_DigestVerify(ctx.get(), firma.data(), firma.size(), reinterpret_cast<const unsigned char*>(mensaje.data()),
                            mensaje.size()) == 1;
}

}  // namespace tkvl

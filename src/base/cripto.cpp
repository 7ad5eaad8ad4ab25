#include "base/cripto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tkvl {

bool bytes_aleatorios(std::span<std::uint8_t> destino) {
    if (destino.size() > INT_MAX) return false;
    return RAND_bytes(destino.data(), static_cast<int>(destino.size())) == 1;
}

bool iguales_en_tiempo_constante(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::vector<std::uint8_t>> descifrar_aes_256_gcm(std::span<const std::uint8_t> clave,
                                                               std::span<const std::uint8_t> nonce,
                                                               std::span<const std::uint8_t> cifrado) {
    constexpr std::size_t largo_etiqueta = 16;
    if (clave.size() != 32 || nonce.size() != 12 || cifrado.size() < largo_etiqueta || cifrado.size() > INT_MAX)
        return std::nullopt;
    const std::size_t largo = cifrado.size() - largo_etiqueta;
    std::vector<std::uint8_t> etiqueta(cifrado.end() - largo_etiqueta, cifrado.end());
    std::vector<std::uint8_t> claro(largo);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int escrito = 0, final = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave.data(), nonce.data()) != 1 ||
        // A null output would make the update count as associated data.
        (largo > 0 && EVP_DecryptUpdate(ctx.get(), claro.data(), &escrito, cifrado.data(), static_cast<int>(largo)) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(largo_etiqueta), etiqueta.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), claro.data() + escrito, &final) != 1)
        return std::nullopt;
    return claro;
}

std::optional<std::vector<std::uint8_t>> decodificar_base64(std::string_view texto) {
    // EVP_DecodeBlock skips blanks and counts padding as zero bytes: check the form here.
    if (texto.size() % 4 != 0 || texto.size() > INT_MAX) return std::nullopt;
    const auto relleno = static_cast<std::size_t>(texto.ends_with("==") ? 2 : texto.ends_with("=") ? 1 : 0);
    const bool alfabeto = std::all_of(texto.begin(), texto.end() - static_cast<std::ptrdiff_t>(relleno), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
    if (!alfabeto) return std::nullopt;
    std::vector<std::uint8_t> bytes(texto.size() / 4 * 3);
    const int largo = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                      static_cast<int>(texto.size()));
    if (largo < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(largo) - relleno);
    return bytes;
}

}  // namespace tkvl

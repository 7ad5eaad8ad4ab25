/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time, through a
 * 24-bit group. The encoder indexes alfabeto and the decoder its inverse, valores, built from the
 * same string at compile time. Decoding gives the whole byte sequence or none, not a part.
 */
#include "base/base64.hpp"

#include "base/texto.hpp"

#include <array>

namespace tkvl {
namespace {

constexpr std::string_view alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks a byte outside the alphabet, "=" included. The cast to unsigned char matters because a
// plain char may be negative.
constexpr std::array<std::int8_t, 256> valores = [] {
    std::array<std::int8_t, 256> tabla{};
    tabla.fill(-1);
    for (std::size_t i = 0; i < alfabeto.size(); ++i) tabla[static_cast<unsigned char>(alfabeto[i])] = static_cast<std::int8_t>(i);
    return tabla;
}();

}  // namespace

std::string codificar_base64(std::span<const std::uint8_t> datos) {
    std::string texto;
    texto.reserve((datos.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= datos.size(); i += 3) {
        const std::uint32_t grupo = datos[i] << 16 | datos[i + 1] << 8 | datos[i + 2];
        for (int desplazamiento : {18, 12, 6, 0}) texto += alfabeto[(grupo >> desplazamiento) & 63];
    }
    const std::size_t resto = datos.size() - i;
    if (resto > 0) {
        // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000, whose top two sextets
        // are 19 and 16, hence "TQ==".
        const std::uint32_t grupo = datos[i] << 16 | (resto == 2 ? datos[i + 1] << 8 : 0);
        texto += alfabeto[(grupo >> 18) & 63];
        texto += alfabeto[(grupo >> 12) & 63];
        texto += resto == 2 ? alfabeto[(grupo >> 6) & 63] : '=';
        texto += '=';
    }
    return texto;
}

std::string codificar_base64(std::string_view datos) {
    return codificar_base64(como_bytes(datos));
}

std::optional<std::vector<std::uint8_t>> decodificar_base64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    std::size_t relleno = 0;
    // A non-empty text has at least four characters after the length check, so size() - 2 is in
    // range.
    if (!texto.empty() && texto.back() == '=') relleno = texto[texto.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(texto.size() / 4 * 3);
    for (std::size_t i = 0; i < texto.size(); i += 4) {
        const bool ultimo = i + 4 == texto.size();
        std::uint32_t grupo = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const bool es_relleno = ultimo && j >= 4 - relleno;
            const auto valor = valores[static_cast<unsigned char>(texto[i + j])];
            // Padding positions must hold "=" and the others an alphabet character, so "A=BC"
            // fails on the -1 of its "=".
            if (es_relleno ? texto[i + j] != '=' : valor < 0) return std::nullopt;
            grupo = grupo << 6 | static_cast<std::uint32_t>(es_relleno ? 0 : valor);
        }
        // "TQ==" has two pads and yields one byte, the group's top eight bits. "TR==" sets a bit
        // below them and is refused.
        const std::size_t cuantos = ultimo ? 3 - relleno : 3;
        // The unused low bits of a padded group must be zero: one text per byte string.
        if (ultimo && relleno > 0 && (grupo & ((1u << (8 * relleno)) - 1)) != 0) return std::nullopt;
        for (std::size_t k = 0; k < cuantos; ++k) bytes.push_back(static_cast<std::uint8_t>(grupo >> (16 - 8 * k)));
    }
    return bytes;
}

}  // namespace tkvl

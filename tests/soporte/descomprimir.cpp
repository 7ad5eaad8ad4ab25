#include "soporte/descomprimir.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace tkvl::prueba {

std::optional<std::string> desde_base64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    const auto valido = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; };
    const auto relleno = texto.find('=');
    if (!std::all_of(texto.begin(), texto.begin() + static_cast<std::ptrdiff_t>(std::min(relleno, texto.size())), valido))
        return std::nullopt;
    if (relleno != std::string_view::npos && (texto.size() - relleno > 2 || texto.substr(relleno).find_first_not_of('=') != std::string_view::npos))
        return std::nullopt;
    std::string bytes(texto.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(n) - (relleno == std::string_view::npos ? 0 : texto.size() - relleno));
    return bytes;
}

std::optional<std::string> descomprimir_gzip(std::string_view gzip) {
    z_stream flujo{};
    if (inflateInit2(&flujo, 15 + 16) != Z_OK) return std::nullopt;
    flujo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    flujo.avail_in = static_cast<uInt>(gzip.size());
    std::string salida;
    std::array<char, 1 << 16> pieza;
    int estado = Z_OK;
    while (estado == Z_OK) {
        flujo.next_out = reinterpret_cast<Bytef*>(pieza.data());
        flujo.avail_out = pieza.size();
        estado = inflate(&flujo, Z_NO_FLUSH);
        salida.append(pieza.data(), pieza.size() - flujo.avail_out);
    }
    const bool entero = estado == Z_STREAM_END && flujo.avail_in == 0;
    inflateEnd(&flujo);
    if (!entero) return std::nullopt;
    return salida;
}

}  // namespace tkvl::prueba

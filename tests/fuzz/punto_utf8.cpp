// Any bytes: the code points read one by one cover every byte, are never surrogates nor
// past U+10FFFF, and written back as UTF-8 give what utf8_con_reemplazo gives. The first
// and last characters are a prefix and a suffix, and on valid text as many whole
// characters as asked for (or all).
#include "base/texto.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void escribir(std::string& salida, char32_t p) {
    const auto byte = [&](std::uint32_t b) { salida += static_cast<char>(b); };
    if (p < 0x80) {
        byte(p);
    } else if (p < 0x800) {
        byte(0xC0 | p >> 6);
        byte(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
        byte(0xE0 | p >> 12);
        byte(0x80 | (p >> 6 & 0x3F));
        byte(0x80 | (p & 0x3F));
    } else {
        byte(0xF0 | p >> 18);
        byte(0x80 | (p >> 12 & 0x3F));
        byte(0x80 | (p >> 6 & 0x3F));
        byte(0x80 | (p & 0x3F));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    std::string vuelta;
    for (std::size_t i = 0; i < texto.size();) {
        const auto p = tkvl::punto_utf8(texto, i);
        if (p.bytes < 1 || p.bytes > 4 || i + p.bytes > texto.size()) __builtin_trap();
        if (p.punto > 0x10FFFF || (p.punto >= 0xD800 && p.punto <= 0xDFFF)) __builtin_trap();
        if (p.punto != 0xFFFD && !tkvl::utf8_valido(texto.substr(i, p.bytes))) __builtin_trap();
        escribir(vuelta, p.punto);
        i += p.bytes;
    }
    if (vuelta != tkvl::utf8_con_reemplazo(texto)) __builtin_trap();

    const std::size_t n = tamano > 0 ? datos[0] % 16 : 0;
    const auto primeros = tkvl::primeros_caracteres(texto, n);
    const auto ultimos = tkvl::ultimos_caracteres(texto, n);
    if (!texto.starts_with(primeros) || !texto.ends_with(ultimos)) __builtin_trap();
    if (tkvl::utf8_valido(texto)) {
        const auto contar = [](std::string_view t) {
            std::size_t k = 0;
            for (std::size_t i = 0; i < t.size(); i += tkvl::punto_utf8(t, i).bytes) ++k;
            return k;
        };
        const std::size_t todos = contar(texto);
        if (!tkvl::utf8_valido(primeros) || !tkvl::utf8_valido(ultimos)) __builtin_trap();
        if (contar(primeros) != std::min(n, todos) || contar(ultimos) != std::min(n, todos)) __builtin_trap();
    }
    return 0;
}

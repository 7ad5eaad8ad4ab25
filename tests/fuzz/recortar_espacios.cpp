// Any bytes: the trimmed text is a piece of the text with no white space at either end,
// and all that was cut is white space; trimming again changes nothing.
#include "base/texto.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool solo_espacios_unicode(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto p = tkvl::punto_utf8(t, i);
        if (!tkvl::es_espacio_unicode(p.punto)) return false;
        i += p.bytes;
    }
    return true;
}

bool espacio_ascii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `pieza` lies inside `texto`: what is before it and after it.
void partes(std::string_view texto, std::string_view pieza, std::string_view& antes, std::string_view& despues) {
    const std::size_t inicio = pieza.empty() ? 0 : static_cast<std::size_t>(pieza.data() - texto.data());
    if (inicio > texto.size() || inicio + pieza.size() > texto.size() || texto.substr(inicio, pieza.size()) != pieza)
        __builtin_trap();
    antes = texto.substr(0, inicio);
    despues = texto.substr(inicio + pieza.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    std::string_view antes, despues;

    const auto unicode = tkvl::recortar_espacios_unicode(texto);
    partes(texto, unicode, antes, despues);
    // The cut is at character edges: a piece that is all white space alone reads the same.
    if (!solo_espacios_unicode(antes) || !solo_espacios_unicode(despues)) __builtin_trap();
    if (!unicode.empty() && (tkvl::es_espacio_unicode(tkvl::punto_utf8(unicode, 0).punto))) __builtin_trap();
    if (tkvl::recortar_espacios_unicode(unicode) != unicode) __builtin_trap();
    if (unicode.empty() && !solo_espacios_unicode(texto)) __builtin_trap();

    const auto ascii = tkvl::recortar_espacios_ascii(texto);
    partes(texto, ascii, antes, despues);
    for (const char c : antes) if (!espacio_ascii(c)) __builtin_trap();
    for (const char c : despues) if (!espacio_ascii(c)) __builtin_trap();
    if (!ascii.empty() && (espacio_ascii(ascii.front()) || espacio_ascii(ascii.back()))) __builtin_trap();
    return 0;
}

// UTF-8 checks, code points and characters, white space, and UTF-16 counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tkvl {

// The same bytes seen as text (a file's, a blob's) or a text seen as bytes, without a copy.
inline std::string_view como_texto(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::span<const std::uint8_t> como_bytes(std::string_view texto) {
    return {reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size()};
}

// Strict UTF-8: no overlongs, no surrogates, nothing past U+10FFFF.
bool utf8_valido(std::string_view texto);

// Length in UTF-16 code units: a supplementary character counts two, and a byte that is
// not valid UTF-8 counts as one character of one unit.
std::size_t unidades_utf16(std::string_view texto);
// The longest prefix, in whole characters of that count, of at most `limite` units.
std::string recortar_utf16(std::string_view texto, std::size_t limite);

// Invalid sequences become U+FFFD.
std::string utf8_con_reemplazo(std::string_view bytes);
// The same, appended to `destino`.
void anadir_utf8_con_reemplazo(std::string& destino, std::string_view bytes);

struct PuntoUtf8 {
    char32_t punto;
    std::size_t bytes;
};

// The code point that starts at byte `i` (below the size), read as strictly as
// utf8_valido. A byte that starts no valid sequence reads as U+FFFD and takes one byte,
// so that a walk over any bytes meets what utf8_con_reemplazo would give.
PuntoUtf8 punto_utf8(std::string_view texto, std::size_t i);

// Unicode's White_Space property.
bool es_espacio_unicode(char32_t punto);

// Without white space at both ends. The Unicode form trims White_Space characters (an
// invalid byte is none); the ASCII form only blank, tab, line feed, vertical tab, form
// feed and carriage return, for texts whose content must be ASCII anyway.
std::string_view recortar_espacios_unicode(std::string_view texto);
std::string_view recortar_espacios_ascii(std::string_view texto);

// The first and the last `n` characters, where every byte that is not a continuation
// byte starts one: exact on valid UTF-8, and cheap on any bytes (a stray continuation
// byte goes with the character before it).
std::string_view primeros_caracteres(std::string_view texto, std::size_t n);
std::string_view ultimos_caracteres(std::string_view texto, std::size_t n);

}  // namespace tkvl

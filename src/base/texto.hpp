// UTF-8 checks and UTF-16 counting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tkvl {

// Strict UTF-8: no overlongs, no surrogates, nothing past U+10FFFF.
bool utf8_valido(std::string_view texto);

// Length in UTF-16 code units of valid UTF-8 text (a supplementary character counts two).
std::size_t unidades_utf16(std::string_view texto);

// Invalid sequences become U+FFFD.
std::string utf8_con_reemplazo(std::string_view bytes);
// The same, appended to `destino`.
void anadir_utf8_con_reemplazo(std::string& destino, std::string_view bytes);

}  // namespace tkvl

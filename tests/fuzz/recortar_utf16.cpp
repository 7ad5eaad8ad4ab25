// Any bytes and any limit: the cut is a prefix of whole characters within the limit, as
// long as it can be, and valid UTF-8 stays valid.
#include "base/texto.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    if (tamano < 2) return 0;
    const std::size_t limite = static_cast<std::size_t>(datos[0]) | static_cast<std::size_t>(datos[1] & 0x0F) << 8;
    const std::string_view texto(reinterpret_cast<const char*>(datos + 2), tamano - 2);
    const std::string corte = tkvl::recortar_utf16(texto, limite);
    if (!texto.starts_with(corte)) __builtin_trap();
    const std::size_t unidades = tkvl::unidades_utf16(corte);
    if (unidades > limite) __builtin_trap();
    // Stopped early only where the next character (at most two units) would not fit.
    if (corte.size() < texto.size() && unidades + 2 <= limite) __builtin_trap();
    if (tkvl::utf8_valido(texto) && !tkvl::utf8_valido(corte)) __builtin_trap();
    if (tkvl::recortar_utf16(corte, limite) != corte) __builtin_trap();
    return 0;
}

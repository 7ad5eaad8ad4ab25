// Any text: a server address is accepted only in one of its two plain forms.
#include "compartido/api.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    if (!tkvl::direccion_valida(texto)) return 0;
    // Accepted: ASCII letters, digits and the separators of "host:port" or "cfx.re/join/code".
    for (const unsigned char c : texto) {
        const bool simple = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                            c == '-' || c == ':' || c == '/';
        if (!simple) __builtin_trap();
    }
    return 0;
}

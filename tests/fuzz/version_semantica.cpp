// Any text reads as a version or is refused; a version is equal to itself in
// precedence, and two texts compare the same way both round.
#include "base/semver.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    const auto corte = texto.find('\n');
    const auto a = tkvl::leer_version_semantica(texto.substr(0, corte));
    const auto b = tkvl::leer_version_semantica(corte == std::string_view::npos ? "1.0.0" : texto.substr(corte + 1));
    if (!a || !b) return 0;
    if (tkvl::comparar_precedencia(*a, *a) != 0) __builtin_trap();
    const auto ida = tkvl::comparar_precedencia(*a, *b);
    const auto vuelta = tkvl::comparar_precedencia(*b, *a);
    if ((ida < 0) != (vuelta > 0) || (ida == 0) != (vuelta == 0)) __builtin_trap();
    return 0;
}

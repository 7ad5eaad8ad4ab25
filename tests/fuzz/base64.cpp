// Any text either decodes as strict Base64 or not; what decodes encodes back to the
// very same text, and any bytes (given as bytes or as a text) encode to a text that
// decodes back to them.
#include "base/base64.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    if (const auto bytes = tkvl::decodificar_base64(texto))
        if (tkvl::codificar_base64(*bytes) != texto) __builtin_trap();
    const auto codificado = tkvl::codificar_base64(std::span<const std::uint8_t>(datos, tamano));
    if (tkvl::codificar_base64(texto) != codificado) __builtin_trap();
    const auto vuelta = tkvl::decodificar_base64(codificado);
    if (!vuelta || vuelta->size() != tamano || !std::equal(vuelta->begin(), vuelta->end(), datos)) __builtin_trap();
    return 0;
}

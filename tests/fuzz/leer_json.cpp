// Any text either reads as JSON within the nesting limit or as none; what it reads as
// can be copied, compared, printed and read back.
#include "base/json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    const auto valor = tkvl::leer_json(texto);
    if (!valor) return 0;
    const tkvl::Json copia = *valor;
    if (!(copia == *valor)) __builtin_trap();
    if (!tkvl::leer_json(tkvl::json_compacto(copia))) __builtin_trap();
    if (!tkvl::leer_json(tkvl::imprimir_json(copia))) __builtin_trap();
    return 0;
}

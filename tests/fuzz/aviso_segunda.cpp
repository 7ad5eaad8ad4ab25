// Whatever a peer on the single-instance socket sends reads as a message or as nothing,
// and what it hands over is valid UTF-8.
#include "base/texto.hpp"
#include "plataforma/linux/shell/instancia.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const auto aviso =
        tkvl::plataforma::gtk::leer_aviso_segunda(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    if (!aviso) return 0;
    for (const auto& argumento : aviso->argumentos)
        if (!tkvl::utf8_valido(argumento)) __builtin_trap();
    if (!tkvl::utf8_valido(aviso->carpeta.string())) __builtin_trap();
    return 0;
}

// Whatever a browser (or anything else) sends the sign-in listener reads as one of its
// three kinds, and the callback's values are valid UTF-8.
#include "base/texto.hpp"
#include "cuenta/entrada.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const auto peticion = tkvl::leer_peticion_vuelta(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    using Tipo = tkvl::PeticionVuelta::Tipo;
    if (peticion.tipo != Tipo::vuelta && (peticion.estado || peticion.sesion || peticion.codigo)) __builtin_trap();
    for (const auto* valor : {&peticion.estado, &peticion.sesion, &peticion.codigo})
        if (*valor && !tkvl::utf8_valido(**valor)) __builtin_trap();
    return 0;
}

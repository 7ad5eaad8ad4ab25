// A query of any bytes: each key reads as none or as valid UTF-8, the same whether the
// query is read alone or as part of a parsed URL.
#include "base/texto.hpp"
#include "base/url.hpp"
#include "cuenta/entrada.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view consulta(reinterpret_cast<const char*>(datos), tamano);
    const auto url = tkvl::Url::analizar("http://127.0.0.1/vuelta?" + std::string(consulta));
    for (const std::string_view clave : {"estado", "sesion", "codigo", ""}) {
        const auto valor = tkvl::valor_formulario(consulta, clave);
        if (valor && !tkvl::utf8_valido(*valor)) __builtin_trap();
        if (url && url->consulta() == std::string(consulta) && tkvl::valor_consulta(*url, clave) != valor)
            __builtin_trap();
    }
    return 0;
}

// A command call from the page: the first line names the key, the rest is the call's
// argument text. The reader gives the value, or refuses the call exactly once.
#include "base/json.hpp"
#include "plataforma/comando.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    const auto salto = texto.find('\n');
    const std::string_view clave = texto.substr(0, salto);
    const auto argumentos = tkvl::leer_json(salto == std::string_view::npos ? std::string_view() : texto.substr(salto + 1));
    if (!argumentos || !argumentos->is_object()) return 0;  // the shell refuses those itself

    int respuestas = 0;
    auto canal = std::make_shared<tkvl::plataforma::CanalRespuesta>([&](auto) { ++respuestas; });
    const tkvl::plataforma::LlamadaComando llamada{"prueba", *argumentos, canal};
    const auto valor = tkvl::plataforma::leer_argumento(llamada, clave);
    if (valor.has_value() == (respuestas == 1)) __builtin_trap();
    if (valor && !(*valor == argumentos->at(std::string(clave)))) __builtin_trap();
    return 0;
}

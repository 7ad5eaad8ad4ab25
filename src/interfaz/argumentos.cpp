#include "interfaz/argumentos.hpp"

#include <string>

namespace tkvl {

std::optional<Json> leer_argumento(const plataforma::LlamadaComando& llamada, std::string_view clave) {
    if (llamada.argumentos.is_object()) {
        const auto it = llamada.argumentos.find(clave);
        if (it != llamada.argumentos.end()) return *it;
    }
    if (llamada.respuesta)
        llamada.respuesta->rechazar("Falta el argumento «" + std::string(clave) + "» del comando «" + llamada.nombre +
                                    "».");
    return std::nullopt;
}

}  // namespace tkvl

#include "juego/mods.hpp"

#include "plataforma/comando.hpp"

namespace tkvl {

// Checking the folders is not built yet: the call is refused.
asio::awaitable<void> fivem_mods(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    respuesta->rechazar("Revisar los mods de FiveM aún no está disponible en esta versión del launcher.");
    co_return;
}

// Opening the folders is not built yet: a call with its argument is refused.
void fivem_carpeta(const plataforma::LlamadaComando& llamada) {
    if (!leer_argumento(llamada, "cual")) return;
    llamada.respuesta->rechazar("Abrir las carpetas de FiveM aún no está disponible en esta versión del launcher.");
}

}  // namespace tkvl

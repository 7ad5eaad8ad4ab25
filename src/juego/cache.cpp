#include "juego/cache.hpp"

namespace tkvl {

// Clearing the caches is not built yet: the call is refused.
asio::awaitable<void> fivem_limpiar(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    respuesta->rechazar("Limpiar la caché de FiveM aún no está disponible en esta versión del launcher.");
    co_return;
}

}  // namespace tkvl

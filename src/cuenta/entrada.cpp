#include "cuenta/entrada.hpp"

namespace tkvl {

// The sign-in is not built yet: the call is refused.
asio::awaitable<void> cuenta_entrar(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    respuesta->rechazar("El inicio de sesión con Discord aún no está disponible en esta versión del launcher.");
    co_return;
}

}  // namespace tkvl

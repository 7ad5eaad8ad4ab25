#include "cuenta/reporte.hpp"

#include "plataforma/comando.hpp"

namespace tkvl {

// Sending reports is not built yet: a call with its argument is refused.
asio::awaitable<void> reporte(plataforma::LlamadaComando llamada) {
    if (!leer_argumento(llamada, "datos")) co_return;
    llamada.respuesta->rechazar("El envío de reportes aún no está disponible en esta versión del launcher.");
}

}  // namespace tkvl

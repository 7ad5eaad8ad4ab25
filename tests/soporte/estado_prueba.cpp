#include "soporte/estado_prueba.hpp"

#include "base/http.hpp"
#include "comunidad/api.hpp"
#include "nucleo/comun.hpp"
#include "soporte/web_prueba.hpp"

#include <chrono>

namespace tkvl::prueba {

void reiniciar_estado_datos() {
    auto estado = bloquear_estado_datos();
    *estado = EstadoDatos{};
    estado->conexion = config_texto("conexion");
}

WebPrueba& web_en_marcha() {
    auto& web = web_prueba();
    static const bool escuchando = [&] {
        PeticionHttp peticion;
        peticion.url = web.base() + "/";
        peticion.limite = std::chrono::seconds(10);
        return static_cast<bool>(ClienteHttp::por_defecto().enviar(peticion));
    }();
    (void)escuchando;
    web.reiniciar();
    return web;
}

}  // namespace tkvl::prueba

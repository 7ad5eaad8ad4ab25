#include "soporte/estado_prueba.hpp"

#include "compartido/api.hpp"
#include "nucleo/comun.hpp"
#include "soporte/web_prueba.hpp"

namespace tkvl::prueba {

void reiniciar_estado_datos() {
    auto estado = bloquear_estado_datos();
    *estado = EstadoDatos{};
    estado->conexion = config_texto("conexion");
}

WebPrueba& web_en_marcha() {
    auto& web = web_prueba();
    web.reiniciar();
    return web;
}

}  // namespace tkvl::prueba

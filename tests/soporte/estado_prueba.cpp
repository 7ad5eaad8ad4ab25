#include "soporte/estado_prueba.hpp"

#include "comunidad/api.hpp"
#include "nucleo/comun.hpp"

namespace tkvl::prueba {

void reiniciar_estado_datos() {
    auto estado = bloquear_estado_datos();
    *estado = EstadoDatos{};
    estado->conexion = config_texto("conexion");
}

}  // namespace tkvl::prueba

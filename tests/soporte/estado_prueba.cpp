#include "soporte/estado_prueba.hpp"

#include "comunidad/api.hpp"
#include "nucleo/bandeja.hpp"
#include "nucleo/comun.hpp"

namespace tkvl {

// Until the tray is merged in, the programs that reset the data state (the refresh and
// the settings command call this) get a tray refresh that does nothing; weak, so that
// the real one wins wherever it is linked.
__attribute__((weak)) void refrescar_bandeja() {}

namespace prueba {

void reiniciar_estado_datos() {
    auto estado = bloquear_estado_datos();
    *estado = EstadoDatos{};
    estado->conexion = config_texto("conexion");
}

}  // namespace prueba
}  // namespace tkvl

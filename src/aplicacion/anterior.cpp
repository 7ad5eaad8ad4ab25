#include "aplicacion/anterior.hpp"

namespace tkvl {

// Taking over from the previous version comes later; until then there is nothing to do.
void importar_sesion_vieja() {}
void borrar_restos_viejos() {}
void borrar_entrada_vieja() {}

}  // namespace tkvl

// Taking over from the previous, differently built version of the launcher.
#pragma once

namespace tkvl {

void importar_sesion_vieja();
void borrar_restos_viejos();
void borrar_entrada_vieja();

}  // namespace tkvl

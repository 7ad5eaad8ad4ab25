// Taking over from the previous, differently built version of the launcher: its stored
// session, its leftovers in the data folder and its entry among the installed programs.
// Each step does nothing once its objects are gone.
#pragma once

#include <filesystem>

namespace tkvl {

// sesion.bin in the data folder.
std::filesystem::path ruta_sesion_vieja();
void importar_sesion_vieja();
void borrar_restos_viejos();
void borrar_entrada_vieja();

}  // namespace tkvl

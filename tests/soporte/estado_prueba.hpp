// Putting the process-wide data state back to its first moment between tests.
#pragma once

#include <string>

namespace tkvl::prueba {

// A session token of an accepted length.
inline const std::string token_prueba = "sesion-de-prueba-0123456789";

void reiniciar_estado_datos();

}  // namespace tkvl::prueba

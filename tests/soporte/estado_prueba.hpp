// Putting the process-wide data state and the fake web site back to their first
// moment between tests.
#pragma once

#include <string>

namespace tkvl::prueba {

// A session token of an accepted length.
inline const std::string token_prueba = "sesion-de-prueba-0123456789";

void reiniciar_estado_datos();

class WebPrueba;
// The shared fake web site, back to its samples, once it is surely listening: a site
// stopped before its listener started would keep the program from ending.
WebPrueba& web_en_marcha();

}  // namespace tkvl::prueba

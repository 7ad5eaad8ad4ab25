// Desktop notifications raised from changes in the community data.
#pragma once

#include "comunidad/api.hpp"

#include <optional>
#include <string>

namespace tkvl {

// Compares the new web record with the previous one (none on the first refresh).
void revisar_avisos(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo);

// Any thread; returns without waiting for the notification.
void avisar(std::string titulo, std::string cuerpo);
// "Launcher actualizado" with this body, when notifications are wanted.
void avisar_actualizado(std::string cuerpo);
// Main thread only.
void notificar(std::string titulo, std::string cuerpo);
void al_activar_aviso();

}  // namespace tkvl

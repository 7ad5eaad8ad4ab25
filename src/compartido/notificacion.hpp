// The desktop notice path: from any thread to the shell's notification, and back to
// the main window when the player clicks it.
#pragma once

#include <string>

namespace tkvl {

// Any thread; returns without waiting for the notification.
void avisar(std::string titulo, std::string cuerpo);
// "Launcher actualizado" with this body, when notifications are wanted.
void avisar_actualizado(std::string cuerpo);
// Main thread only.
void notificar(std::string titulo, std::string cuerpo);
void al_activar_aviso();

}  // namespace tkvl

// Desktop notifications through libnotify, each with a "default" action.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <string>

namespace tkvl::plataforma::gtk {

// Once, before the first notification; false when the notification service is unusable.
bool iniciar_notificaciones(const char* aplicacion);
void terminar_notificaciones();

// Main thread only. `al_activar` runs when the player clicks the notification.
Hecho mostrar_notificacion(const std::string& titulo, const std::string& cuerpo, std::function<void()> al_activar,
                           GdkPixbuf* imagen);

}  // namespace tkvl::plataforma::gtk

#include "plataforma/linux/shell/notificaciones.hpp"

#include "plataforma/linux/shell/hilo.hpp"

#include <libnotify/notify.h>

namespace tkvl::plataforma::gtk {
namespace {

void al_activar(NotifyNotification*, char*, gpointer datos) noexcept {
    auto* activar = static_cast<std::function<void()>*>(datos);
    borde("aviso activado", [&] {
        if (*activar) (*activar)();
    });
}

void liberar_activacion(gpointer datos) noexcept { delete static_cast<std::function<void()>*>(datos); }

// The notification must live until it is closed, or its action is never delivered.
void al_cerrar(NotifyNotification* aviso, gpointer) noexcept { g_object_unref(aviso); }

}  // namespace

bool iniciar_notificaciones(const char* aplicacion) { return notify_is_initted() || notify_init(aplicacion); }

void terminar_notificaciones() {
    if (notify_is_initted()) notify_uninit();
}

Fallo mostrar_notificacion(const std::string& titulo, const std::string& cuerpo, std::function<void()> activar,
                           GdkPixbuf* imagen) {
    if (!notify_is_initted()) return std::string("el servicio de avisos no está disponible");
    NotifyNotification* aviso = notify_notification_new(titulo.c_str(), cuerpo.c_str(), nullptr);
    if (imagen) notify_notification_set_image_from_pixbuf(aviso, imagen);
    notify_notification_add_action(aviso, "default", "Abrir", al_activar, new std::function<void()>(std::move(activar)),
                                   liberar_activacion);
    GError* error = nullptr;
    if (!notify_notification_show(aviso, &error)) {
        std::string texto = error ? error->message : "no se ha podido mostrar";
        g_clear_error(&error);
        g_object_unref(aviso);
        return texto;
    }
    g_signal_connect(aviso, "closed", G_CALLBACK(al_cerrar), nullptr);
    return std::nullopt;
}

}  // namespace tkvl::plataforma::gtk

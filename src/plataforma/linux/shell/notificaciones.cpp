#include "plataforma/linux/shell/notificaciones.hpp"

#include "plataforma/linux/shell/hilo.hpp"

#include <libnotify/notify.h>

#include <string>

namespace tkvl::plataforma::gtk {
namespace {

void al_activar(NotifyNotification*, char*, gpointer datos) noexcept {
    auto* activar = static_cast<std::function<void()>*>(datos);
    borde("aviso activado", [&] {
        if (*activar) (*activar)();
    });
}

void liberar_activacion(gpointer datos) noexcept { delete static_cast<std::function<void()>*>(datos); }

// A server with "body-markup" reads the body as markup: escape it so "&" or "<" shows as is.
std::string cuerpo_para_servidor(const std::string& cuerpo) {
    GList* capacidades = notify_get_server_caps();
    bool marcado = false;
    for (GList* c = capacidades; c; c = c->next)
        if (g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0) marcado = true;
    g_list_free_full(capacidades, g_free);
    if (!marcado) return cuerpo;
    char* escapado = g_markup_escape_text(cuerpo.c_str(), -1);
    std::string texto(escapado);
    g_free(escapado);
    return texto;
}

// The notification must live until it is closed, or its action is never delivered.
void al_cerrar(NotifyNotification* aviso, gpointer) noexcept { g_object_unref(aviso); }

}  // namespace

bool iniciar_notificaciones(const char* aplicacion) { return notify_is_initted() || notify_init(aplicacion); }

void terminar_notificaciones() {
    if (notify_is_initted()) notify_uninit();
}

Hecho mostrar_notificacion(const std::string& titulo, const std::string& cuerpo, std::function<void()> activar,
                           GdkPixbuf* imagen) {
    if (!notify_is_initted()) return Fallo{"el servicio de avisos no está disponible"};
    NotifyNotification* aviso = notify_notification_new(titulo.c_str(), cuerpo_para_servidor(cuerpo).c_str(), nullptr);
    if (imagen) notify_notification_set_image_from_pixbuf(aviso, imagen);
    notify_notification_add_action(aviso, "default", "Abrir", al_activar, new std::function<void()>(std::move(activar)),
                                   liberar_activacion);
    GError* error = nullptr;
    if (!notify_notification_show(aviso, &error)) {
        std::string texto = error ? error->message : "no se ha podido mostrar";
        g_clear_error(&error);
        g_object_unref(aviso);
        return Fallo{std::move(texto)};
    }
    g_signal_connect(aviso, "closed", G_CALLBACK(al_cerrar), nullptr);
    return {};
}

}  // namespace tkvl::plataforma::gtk

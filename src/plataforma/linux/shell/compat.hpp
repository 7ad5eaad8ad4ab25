// GTK and WebKitGTK version differences, in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

// Commands are answered through script message replies.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed"
#endif

namespace tkvl::plataforma::gtk {

// GtkStatusIcon is deprecated in GTK 3 but is the X11 tray that offers a tooltip and a
// left click; the deprecation is confined to these wrappers.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
inline GtkStatusIcon* icono_nuevo(GdkPixbuf* imagen) {
    return imagen ? gtk_status_icon_new_from_pixbuf(imagen) : gtk_status_icon_new_from_icon_name("application-x-executable");
}
inline void icono_tooltip(GtkStatusIcon* icono, const char* texto) { gtk_status_icon_set_tooltip_text(icono, texto); }
inline void icono_con_tooltip(GtkStatusIcon* icono, bool con) { gtk_status_icon_set_has_tooltip(icono, con); }
inline void icono_titulo(GtkStatusIcon* icono, const char* texto) { gtk_status_icon_set_title(icono, texto); }
inline void icono_visible(GtkStatusIcon* icono, bool visible) { gtk_status_icon_set_visible(icono, visible); }
G_GNUC_END_IGNORE_DEPRECATIONS

inline void evaluar_guion(WebKitWebView* vista, const char* guion) {
    webkit_web_view_evaluate_javascript(vista, guion, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A context that keeps nothing on disk, whose web processes follow these memory settings
// (a construction property only).
inline WebKitWebContext* contexto_efimero(WebKitMemoryPressureSettings* memoria) {
    WebKitWebsiteDataManager* datos = webkit_website_data_manager_new_ephemeral();
    auto* contexto = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", datos,
                                                     "memory-pressure-settings", memoria, nullptr));
    g_object_unref(datos);
    return contexto;
}

// Turns one of WebKit's features on by its name; WebKitGTK lists them from 2.42 on, and
// an older one, or one without that feature, goes without.
inline void activar_rasgo(WebKitSettings* ajustes, std::string_view nombre) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
    WebKitFeatureList* rasgos = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(rasgos); ++i) {
        WebKitFeature* rasgo = webkit_feature_list_get(rasgos, i);
        if (nombre == webkit_feature_get_identifier(rasgo)) webkit_settings_set_feature_enabled(ajustes, rasgo, TRUE);
    }
    webkit_feature_list_unref(rasgos);
#else
    (void)ajustes;
    (void)nombre;
#endif
}

inline void registrar_canal(WebKitUserContentManager* contenido, const char* nombre) {
    webkit_user_content_manager_register_script_message_handler_with_reply(contenido, nombre, nullptr);
}

}  // namespace tkvl::plataforma::gtk

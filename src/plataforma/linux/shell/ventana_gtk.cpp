#include "plataforma/linux/shell/ventana_gtk.hpp"

#include "plataforma/linux/shell/esquema.hpp"
#include "plataforma/linux/shell/hilo.hpp"
#include "plataforma/linux/shell/menu_contextual.hpp"
#include "plataforma/linux/shell/pagina_local.hpp"

#include <algorithm>
#include <cstdio>

namespace tkvl::plataforma::gtk {
namespace {

void pintar_fondo(GtkWidget* ventana, const std::uint8_t (&fondo)[4]) {
    char regla[96];
    std::snprintf(regla, sizeof regla, "window { background-color: rgba(%u,%u,%u,%.3f); }", fondo[0], fondo[1],
                  fondo[2], fondo[3] / 255.0);
    GtkCssProvider* proveedor = gtk_css_provider_new();
    gtk_css_provider_load_from_data(proveedor, regla, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(ventana), GTK_STYLE_PROVIDER(proveedor),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(proveedor);
}

}  // namespace

std::shared_ptr<VentanaGtk> VentanaGtk::crear(WebKitWebContext* contexto, std::shared_ptr<const ServiciosPuente> servicios,
                                              ParametrosVentana p, ManejadoresVentana manejadores,
                                              std::vector<std::string> origenes_imagen,
                                              std::function<void(const std::string&)> al_destruir) {
    std::shared_ptr<VentanaGtk> v(new VentanaGtk());
    v->etiqueta_ = p.etiqueta;
    v->manejadores_ = std::move(manejadores);
    v->al_destruir_ = std::move(al_destruir);
    v->origenes_imagen_ = std::move(origenes_imagen);

    GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    v->ventana_ = ventana;
    gtk_window_set_title(GTK_WINDOW(ventana), p.titulo.c_str());
    gtk_window_set_decorated(GTK_WINDOW(ventana), p.decorada);
    gtk_window_set_default_size(GTK_WINDOW(ventana), p.ancho, p.alto);
    if (p.ancho_minimo > 0 || p.alto_minimo > 0) {
        GdkGeometry geometria{};
        geometria.min_width = p.ancho_minimo;
        geometria.min_height = p.alto_minimo;
        gtk_window_set_geometry_hints(GTK_WINDOW(ventana), nullptr, &geometria, GDK_HINT_MIN_SIZE);
    }
    pintar_fondo(ventana, p.fondo);

    std::weak_ptr<VentanaGtk> debil = v;
    WebKitUserContentManager* contenido = crear_contenido_puente(p.etiqueta, std::move(servicios), [debil] {
        if (auto propia = debil.lock()) propia->arrastrar();
    });
    WebKitSettings* ajustes = ajustes_pagina_local();
    auto* vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, "user-content-manager",
                                               contenido, "settings", ajustes, nullptr));
    g_object_unref(ajustes);
    g_object_unref(contenido);
    atar_vista_puente(contenido, vista);
    v->vista_ = vista;
    const GdkRGBA color{p.fondo[0] / 255.0, p.fondo[1] / 255.0, p.fondo[2] / 255.0, p.fondo[3] / 255.0};
    webkit_web_view_set_background_color(vista, &color);
    gtk_container_add(GTK_CONTAINER(ventana), GTK_WIDGET(vista));
    gtk_widget_show(GTK_WIDGET(vista));

    v->conectar_senales();
    if (p.visible) gtk_widget_show(ventana);
    const std::string url = raiz_pagina() + p.pagina;
    webkit_web_view_load_uri(vista, url.c_str());
    return v;
}

VentanaGtk::~VentanaGtk() = default;

void VentanaGtk::conectar_senales() {
    g_signal_connect(ventana_, "delete-event", G_CALLBACK(al_borrar), this);
    g_signal_connect(ventana_, "destroy", G_CALLBACK(al_destruirse), this);
    g_signal_connect(ventana_, "configure-event", G_CALLBACK(al_configurar), this);
    g_signal_connect(ventana_, "window-state-event", G_CALLBACK(al_cambiar_estado), this);
    g_signal_connect(vista_, "button-press-event", G_CALLBACK(al_pulsar), this);
    g_signal_connect(vista_, "decide-policy", G_CALLBACK(al_decidir), this);
    g_signal_connect(vista_, "permission-request", G_CALLBACK(al_pedir_permiso), this);
    g_signal_connect(vista_, "load-changed", G_CALLBACK(al_cambiar_carga), this);
    g_signal_connect(vista_, "create", G_CALLBACK(al_crear), this);
    g_signal_connect(vista_, "context-menu", G_CALLBACK(al_menu_contextual), this);
}

bool VentanaGtk::operar(std::function<void(GtkWindow*)> accion) {
    // The request keeps the object alive until it ran; a destroyed window does nothing.
    return en_principal_sin_esperar([propia = shared_from_this(), accion = std::move(accion)] {
        if (!propia->ventana_) return false;
        accion(GTK_WINDOW(propia->ventana_));
        return true;
    });
}

bool VentanaGtk::mostrar() { return operar([](GtkWindow* v) { gtk_widget_show(GTK_WIDGET(v)); }); }
bool VentanaGtk::ocultar() { return operar([](GtkWindow* v) { gtk_widget_hide(GTK_WIDGET(v)); }); }
bool VentanaGtk::desminimizar() { return operar([](GtkWindow* v) { gtk_window_deiconify(v); }); }
bool VentanaGtk::enfocar() { return operar([](GtkWindow* v) { gtk_window_present(v); }); }
bool VentanaGtk::minimizar() { return operar([](GtkWindow* v) { gtk_window_iconify(v); }); }
bool VentanaGtk::maximizar() { return operar([](GtkWindow* v) { gtk_window_maximize(v); }); }
bool VentanaGtk::restaurar() { return operar([](GtkWindow* v) { gtk_window_unmaximize(v); }); }
bool VentanaGtk::cerrar() { return operar([](GtkWindow* v) { gtk_window_close(v); }); }

std::optional<bool> VentanaGtk::visible() {
    auto respuesta = en_principal_y_esperar([propia = shared_from_this()]() -> std::optional<bool> {
        if (!propia->ventana_) return std::nullopt;
        return gtk_widget_get_visible(propia->ventana_) != FALSE;
    });
    return respuesta ? *respuesta : std::nullopt;
}

std::optional<bool> VentanaGtk::maximizada() {
    auto respuesta = en_principal_y_esperar([propia = shared_from_this()]() -> std::optional<bool> {
        if (!propia->ventana_) return std::nullopt;
        return gtk_window_is_maximized(GTK_WINDOW(propia->ventana_)) != FALSE;
    });
    return respuesta ? *respuesta : std::nullopt;
}

bool VentanaGtk::emitir(std::string_view evento, std::string_view json) {
    return vista_ && emitir_a_pagina(vista_, evento, json);
}

void VentanaGtk::destruir() {
    if (ventana_) gtk_widget_destroy(ventana_);
}

void VentanaGtk::arrastrar() {
    // Moving needs the press that started it: the page asks while the button is down.
    if (!ventana_ || pulsacion_.boton == 0) return;
    gtk_window_begin_move_drag(GTK_WINDOW(ventana_), static_cast<gint>(pulsacion_.boton), pulsacion_.x, pulsacion_.y,
                               pulsacion_.tiempo);
}

void VentanaGtk::redimensionada() {
    if (!manejadores_.eventos_ventana) return;
    bool impedir = false;
    manejadores_.eventos_ventana(EventoVentana::redimensionada, impedir);
}

gboolean VentanaGtk::al_borrar(GtkWidget*, GdkEvent*, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    bool impedir = false;
    borde("cierre de ventana", [&] {
        if (v->manejadores_.eventos_ventana) v->manejadores_.eventos_ventana(EventoVentana::cierre_pedido, impedir);
    });
    return impedir ? TRUE : FALSE;
}

void VentanaGtk::al_destruirse(GtkWidget*, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    borde("ventana destruida", [&] {
        // Nothing may call back into this object once GTK lets the window go.
        g_signal_handlers_disconnect_by_data(v->ventana_, v);
        if (v->vista_) g_signal_handlers_disconnect_by_data(v->vista_, v);
        v->ventana_ = nullptr;
        v->vista_ = nullptr;
        if (auto aviso = std::move(v->al_destruir_)) aviso(v->etiqueta_);
    });
}

gboolean VentanaGtk::al_configurar(GtkWidget*, GdkEventConfigure* evento, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    borde("ventana redimensionada", [&] {
        if (evento->width == v->ancho_ && evento->height == v->alto_) return;
        v->ancho_ = evento->width;
        v->alto_ = evento->height;
        v->redimensionada();
    });
    return FALSE;
}

gboolean VentanaGtk::al_cambiar_estado(GtkWidget*, GdkEventWindowState* evento, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    borde("estado de ventana", [&] {
        if (evento->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) v->redimensionada();
    });
    return FALSE;
}

gboolean VentanaGtk::al_pulsar(GtkWidget*, GdkEventButton* evento, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    if (evento->type == GDK_BUTTON_PRESS)
        v->pulsacion_ = {evento->button, static_cast<gint>(evento->x_root), static_cast<gint>(evento->y_root),
                         evento->time};
    return FALSE;  // the page gets the press as well
}

bool VentanaGtk::navegacion_permitida(WebKitNavigationPolicyDecision* decision, bool ventana_nueva) {
    auto* accion = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
    const std::string_view url = uri ? uri : "";
    if (ventana_nueva) {
        // The handler may open the link outside; a window never opens here.
        if (manejadores_.abrir_enlace_externo) manejadores_.abrir_enlace_externo(url);
        return false;
    }
    return manejadores_.al_navegar && manejadores_.al_navegar(url);
}

bool VentanaGtk::respuesta_permitida(WebKitResponsePolicyDecision* decision) const {
    WebKitURIResponse* respuesta = webkit_response_policy_decision_get_response(decision);
    const char* uri = webkit_uri_response_get_uri(respuesta);
    const std::string_view url = uri ? uri : "";
    if (url.starts_with(raiz_pagina())) return true;
    const char* tipo = webkit_uri_response_get_mime_type(respuesta);
    if (!tipo || !std::string_view(tipo).starts_with("image/")) return false;
    const std::string origen = origen_de(uri);
    return std::find(origenes_imagen_.begin(), origenes_imagen_.end(), origen) != origenes_imagen_.end();
}

gboolean VentanaGtk::al_decidir(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo,
                                gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    // Every decision is made here; whatever is not allowed below is ignored.
    bool permitir = false;
    borde("navegación", [&] {
        if (tipo == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            permitir = v->navegacion_permitida(WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                                               tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
        else if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            permitir = v->respuesta_permitida(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    });
    if (permitir) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

// TRUE shows no menu at all: nothing of the web view's own menu but editing belongs here.
gboolean VentanaGtk::al_menu_contextual(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                        gpointer) noexcept {
    bool queda = false;
    borde("menú contextual", [&] { queda = recortar_menu_contextual(menu); });
    return queda ? FALSE : TRUE;
}

gboolean VentanaGtk::al_pedir_permiso(WebKitWebView*, WebKitPermissionRequest* peticion, gpointer) noexcept {
    // The page needs nothing of the browser's: no notifications, location, devices or clipboard.
    webkit_permission_request_deny(peticion);
    return TRUE;
}

void VentanaGtk::al_cambiar_carga(WebKitWebView*, WebKitLoadEvent evento, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    borde("carga de página", [&] {
        if (!v->manejadores_.al_cargar_pagina) return;
        if (evento == WEBKIT_LOAD_STARTED) v->manejadores_.al_cargar_pagina(EventoCarga::iniciada);
        else if (evento == WEBKIT_LOAD_FINISHED) v->manejadores_.al_cargar_pagina(EventoCarga::terminada);
    });
}

// A script's window.open comes here rather than through the new-window policy: the link
// gets the same treatment, and no window is ever made.
GtkWidget* VentanaGtk::al_crear(WebKitWebView*, WebKitNavigationAction* accion, gpointer datos) noexcept {
    auto* v = static_cast<VentanaGtk*>(datos);
    borde("ventana nueva", [&] {
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
        if (v->manejadores_.abrir_enlace_externo) v->manejadores_.abrir_enlace_externo(uri ? uri : "");
    });
    return nullptr;
}

}  // namespace tkvl::plataforma::gtk

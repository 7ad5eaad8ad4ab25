#include "plataforma/linux/shell/aplicacion_gtk.hpp"

#include "base/incrustado.hpp"
#include "base/json.hpp"
#include "plataforma/linux/shell/esquema.hpp"
#include "plataforma/linux/shell/hilo.hpp"
#include "plataforma/linux/shell/notificaciones.hpp"
#include "plataforma/linux/shell/pagina_local.hpp"

#include <glib-unix.h>

#include <csignal>
#include <vector>

namespace tkvl::plataforma::gtk {
namespace {

// Work of the shell done on the main thread, or why not: a loop that does not answer too.
template <class F>
Hecho hecho_en_principal(F trabajo) {
    auto resultado = en_principal_y_esperar(std::move(trabajo));
    if (!resultado) return Fallo{"el hilo principal no responde"};
    return *std::move(resultado);
}

GdkPixbuf* icono_aplicacion() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/icono.png");
    if (!archivo) return nullptr;
    GdkPixbufLoader* cargador = gdk_pixbuf_loader_new();
    GdkPixbuf* imagen = nullptr;
    if (gdk_pixbuf_loader_write(cargador, reinterpret_cast<const guchar*>(archivo->datos.data()), archivo->datos.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(cargador, nullptr)) {
        imagen = gdk_pixbuf_loader_get_pixbuf(cargador);
        if (imagen) g_object_ref(imagen);
    } else {
        gdk_pixbuf_loader_close(cargador, nullptr);
    }
    g_object_unref(cargador);
    return imagen;
}

}  // namespace

AplicacionGtk::AplicacionGtk(std::string politica, PaginaServida pagina,
                             std::shared_ptr<const ServiciosPuente> servicios)
    : servicios_(std::move(servicios)) {
    contexto_ = contexto_pagina_local();
    origenes_imagen_ = origenes_de_directiva(politica, "img-src");
    registrar_esquema(contexto_, std::move(politica), std::move(pagina));
    icono_ = icono_aplicacion();
    if (icono_) gtk_window_set_default_icon(icono_);
    bucle_ = g_main_loop_new(nullptr, FALSE);
}

AplicacionGtk::~AplicacionGtk() {
    g_main_loop_unref(bucle_);
    if (icono_) g_object_unref(icono_);
    g_object_unref(contexto_);
}

std::shared_ptr<Ventana> AplicacionGtk::ventana(std::string_view etiqueta) {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second;
}

Hecho AplicacionGtk::crear_ventana(ParametrosVentana parametros, ManejadoresVentana manejadores) {
    // By value: a request that timed out may still run later.
    return hecho_en_principal([this, p = std::move(parametros), m = std::move(manejadores)]() mutable {
        return crear_ventana_aqui(std::move(p), std::move(m));
    });
}

Hecho AplicacionGtk::crear_ventana_aqui(ParametrosVentana parametros, ManejadoresVentana manejadores) {
    if (parametros.etiqueta.empty()) return Fallo{"la ventana necesita una etiqueta"};
    if (ventana(parametros.etiqueta)) return Fallo{"ya hay una ventana «" + parametros.etiqueta + "»"};
    const std::string etiqueta = parametros.etiqueta;
    auto nueva = VentanaGtk::crear(contexto_, servicios_, std::move(parametros), std::move(manejadores),
                                   origenes_imagen_, [this](const std::string& e) { ventana_destruida(e); });
    std::lock_guard bloqueo(cerrojo_);
    ventanas_[etiqueta] = std::move(nueva);
    return {};
}

void AplicacionGtk::ventana_destruida(const std::string& etiqueta) {
    bool ultima = false;
    {
        std::lock_guard bloqueo(cerrojo_);
        ultima = ventanas_.erase(etiqueta) > 0 && ventanas_.empty();
    }
    // The launcher ends when its last window has closed.
    if (ultima) salir(0);
}

bool AplicacionGtk::hay_bandeja(std::string_view id) {
    std::lock_guard bloqueo(cerrojo_);
    return bandejas_.find(id) != bandejas_.end();
}

std::shared_ptr<BandejaGtk> AplicacionGtk::bandeja(std::string_view id) {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = bandejas_.find(id);
    return it == bandejas_.end() ? nullptr : it->second;
}

Hecho AplicacionGtk::crear_bandeja(ParametrosBandeja parametros) {
    return hecho_en_principal([this, p = std::move(parametros)]() mutable { return crear_bandeja_aqui(std::move(p)); });
}

Hecho AplicacionGtk::crear_bandeja_aqui(ParametrosBandeja parametros) {
    if (parametros.id.empty()) return Fallo{"el icono necesita un id"};
    if (hay_bandeja(parametros.id)) return Fallo{"ya hay un icono «" + parametros.id + "»"};
    const std::string id = parametros.id;
    auto nueva = std::make_shared<BandejaGtk>(std::move(parametros), icono_);
    std::lock_guard bloqueo(cerrojo_);
    bandejas_[id] = std::move(nueva);
    return {};
}

bool AplicacionGtk::cambiar_tooltip_bandeja(std::string_view id, std::string texto) {
    if (!hay_bandeja(id)) return false;
    return en_principal_sin_esperar([this, id = std::string(id), texto = std::move(texto)]() mutable {
        auto icono = bandeja(id);
        if (icono) icono->cambiar_tooltip(std::move(texto));
        return icono != nullptr;
    });
}

bool AplicacionGtk::cambiar_menu_bandeja(std::string_view id, Menu menu) {
    if (!hay_bandeja(id)) return false;
    return en_principal_sin_esperar([this, id = std::string(id), menu = std::move(menu)]() mutable {
        auto icono = bandeja(id);
        if (icono) icono->cambiar_menu(std::move(menu));
        return icono != nullptr;
    });
}

bool AplicacionGtk::emitir(std::string_view etiqueta, std::string_view evento, std::string json) {
    auto destino = std::static_pointer_cast<VentanaGtk>(ventana(etiqueta));
    if (!destino || !leer_json(json)) return false;
    return en_principal_sin_esperar([destino, evento = std::string(evento), json = std::move(json)] {
        return destino->emitir(evento, json);
    });
}

Hecho AplicacionGtk::notificar(std::string titulo, std::string cuerpo, std::function<void()> al_activar) {
    return hecho_en_principal(
        [this, titulo = std::move(titulo), cuerpo = std::move(cuerpo), activar = std::move(al_activar)]() mutable {
            return mostrar_notificacion(titulo, cuerpo, std::move(activar), icono_);
        });
}

void AplicacionGtk::en_hilo_principal(std::function<void()> trabajo) { encolar_en_principal(std::move(trabajo)); }

void AplicacionGtk::salir(int codigo) {
    codigo_.store(codigo);
    // Queued, so that a request made before the loop runs still ends it.
    GMainLoop* bucle = g_main_loop_ref(bucle_);
    if (!encolar_en_principal([bucle] {
            g_main_loop_quit(bucle);
            g_main_loop_unref(bucle);
        }))
        g_main_loop_unref(bucle);
}

int AplicacionGtk::ejecutar() {
    // The session ending, `kill` or a closed terminal end the loop as "Salir" does, so
    // that the exit hook still runs (and starts a prepared update).
    std::vector<guint> senales;
    for (const int senal : {SIGTERM, SIGINT, SIGHUP})
        senales.push_back(g_unix_signal_add(
            senal,
            [](gpointer datos) -> gboolean {
                static_cast<AplicacionGtk*>(datos)->salir(0);
                return G_SOURCE_CONTINUE;
            },
            this));
    g_main_loop_run(bucle_);
    for (const guint fuente : senales) g_source_remove(fuente);
    return codigo_.load();
}

void AplicacionGtk::desmontar() {
    std::map<std::string, std::shared_ptr<VentanaGtk>, std::less<>> ventanas;
    std::map<std::string, std::shared_ptr<BandejaGtk>, std::less<>> bandejas;
    {
        std::lock_guard bloqueo(cerrojo_);
        ventanas.swap(ventanas_);
        bandejas.swap(bandejas_);
    }
    for (auto& [etiqueta, v] : ventanas) v->destruir();
    bandejas.clear();
}

}  // namespace tkvl::plataforma::gtk

// One window: a GtkWindow holding the WebKit view of the embedded page.
#pragma once

#include "plataforma/aplicacion.hpp"
#include "plataforma/linux/shell/puente.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tkvl::plataforma::gtk {

// Every operation may be called from any thread; the work runs on the main thread.
class VentanaGtk final : public Ventana, public std::enable_shared_from_this<VentanaGtk> {
public:
    // Main thread only. `al_destruir` runs once when GTK destroys the window;
    // `origenes_imagen` are the picture hosts the page's policy allows.
    static std::shared_ptr<VentanaGtk> crear(WebKitWebContext* contexto, std::shared_ptr<const ServiciosPuente> servicios,
                                             ParametrosVentana parametros, ManejadoresVentana manejadores,
                                             std::vector<std::string> origenes_imagen,
                                             std::function<void(const std::string&)> al_destruir);
    ~VentanaGtk() override;

    bool mostrar() override;
    bool ocultar() override;
    bool desminimizar() override;
    bool enfocar() override;
    bool minimizar() override;
    bool maximizar() override;
    bool restaurar() override;
    bool cerrar() override;
    std::optional<bool> visible() override;
    std::optional<bool> maximizada() override;

    // Main thread only.
    bool emitir(std::string_view evento, std::string_view json);
    void destruir();

private:
    VentanaGtk() = default;
    bool operar(std::function<void(GtkWindow*)> accion);
    void arrastrar();
    void conectar_senales();

    static gboolean al_borrar(GtkWidget*, GdkEvent*, gpointer) noexcept;
    static void al_destruirse(GtkWidget*, gpointer) noexcept;
    static gboolean al_configurar(GtkWidget*, GdkEventConfigure*, gpointer) noexcept;
    static gboolean al_cambiar_estado(GtkWidget*, GdkEventWindowState*, gpointer) noexcept;
    static gboolean al_pulsar(GtkWidget*, GdkEventButton*, gpointer) noexcept;
    static gboolean al_decidir(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer) noexcept;
    static gboolean al_pedir_permiso(WebKitWebView*, WebKitPermissionRequest*, gpointer) noexcept;
    static gboolean al_menu_contextual(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) noexcept;
    static void al_cambiar_carga(WebKitWebView*, WebKitLoadEvent, gpointer) noexcept;
    static GtkWidget* al_crear(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept;

    void redimensionada();
    bool navegacion_permitida(WebKitNavigationPolicyDecision* decision, bool ventana_nueva);
    bool respuesta_permitida(WebKitResponsePolicyDecision* decision) const;

    std::string etiqueta_;
    ManejadoresVentana manejadores_;
    std::function<void(const std::string&)> al_destruir_;
    std::vector<std::string> origenes_imagen_;
    GtkWidget* ventana_ = nullptr;  // main thread only; null once destroyed
    WebKitWebView* vista_ = nullptr;
    int ancho_ = 0, alto_ = 0;
    struct Pulsacion {
        guint boton = 0;
        gint x = 0, y = 0;
        guint32 tiempo = 0;
    } pulsacion_;
};

}  // namespace tkvl::plataforma::gtk

// The application shell on GTK: windows by label, tray icons, events, notifications
// and the main loop.
#pragma once

#include "plataforma/aplicacion.hpp"
#include "plataforma/linux/shell/bandeja_gtk.hpp"
#include "plataforma/linux/shell/esquema.hpp"
#include "plataforma/linux/shell/puente.hpp"
#include "plataforma/linux/shell/ventana_gtk.hpp"

#include <atomic>
#include <map>
#include <mutex>

namespace tkvl::plataforma::gtk {

class AplicacionGtk final : public Aplicacion {
public:
    // Main thread, after GTK has started.
    AplicacionGtk(std::string politica, PaginaServida pagina, std::shared_ptr<const ServiciosPuente> servicios);
    ~AplicacionGtk() override;

    std::shared_ptr<Ventana> ventana(std::string_view etiqueta) override;
    Hecho crear_ventana(ParametrosVentana parametros, ManejadoresVentana manejadores) override;
    bool hay_bandeja(std::string_view id) override;
    Hecho crear_bandeja(ParametrosBandeja parametros) override;
    bool cambiar_tooltip_bandeja(std::string_view id, std::string texto) override;
    bool cambiar_menu_bandeja(std::string_view id, Menu menu) override;
    bool emitir(std::string_view etiqueta, std::string_view evento, std::string json) override;
    Hecho notificar(std::string titulo, std::string cuerpo, std::function<void()> al_activar) override;
    void en_hilo_principal(std::function<void()> trabajo) override;
    void salir(int codigo) override;

    // Runs the main loop until `salir` or the last window has closed; the exit code.
    int ejecutar();
    // Main thread, after the loop: destroys the windows and the tray icons.
    void desmontar();

private:
    Hecho crear_ventana_aqui(ParametrosVentana parametros, ManejadoresVentana manejadores);
    Hecho crear_bandeja_aqui(ParametrosBandeja parametros);
    std::shared_ptr<BandejaGtk> bandeja(std::string_view id);
    void ventana_destruida(const std::string& etiqueta);

    WebKitWebContext* contexto_ = nullptr;
    GdkPixbuf* icono_ = nullptr;
    GMainLoop* bucle_ = nullptr;
    std::shared_ptr<const ServiciosPuente> servicios_;
    std::vector<std::string> origenes_imagen_;
    std::atomic<int> codigo_{0};

    std::mutex cerrojo_;
    std::map<std::string, std::shared_ptr<VentanaGtk>, std::less<>> ventanas_;
    std::map<std::string, std::shared_ptr<BandejaGtk>, std::less<>> bandejas_;  // used on the main thread
};

}  // namespace tkvl::plataforma::gtk

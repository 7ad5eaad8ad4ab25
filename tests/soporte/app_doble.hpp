// A test double of the application shell: records every window operation, event,
// tray change and notification; runs "main thread" work at once on the caller.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tkvl::prueba {

class VentanaDoble final : public plataforma::Ventana {
public:
    bool mostrar() override { return anotar("mostrar", [&] { visible_ = true; }); }
    bool ocultar() override { return anotar("ocultar", [&] { visible_ = false; }); }
    bool desminimizar() override { return anotar("desminimizar", [] {}); }
    bool enfocar() override { return anotar("enfocar", [] {}); }
    bool minimizar() override { return anotar("minimizar", [] {}); }
    bool maximizar() override { return anotar("maximizar", [&] { maximizada_ = true; }); }
    bool restaurar() override { return anotar("restaurar", [&] { maximizada_ = false; }); }
    bool cerrar() override { return anotar("cerrar", [] {}); }
    std::optional<bool> visible() override;
    std::optional<bool> maximizada() override;

    std::vector<std::string> operaciones() const;
    void fijar_maximizada(bool valor);
    void fijar_visible(bool valor);

private:
    template <class F>
    bool anotar(const char* operacion, F efecto) {
        std::lock_guard bloqueo(cerrojo_);
        operaciones_.emplace_back(operacion);
        efecto();
        return true;
    }
    mutable std::mutex cerrojo_;
    std::vector<std::string> operaciones_;
    bool visible_ = false;
    bool maximizada_ = false;
};

struct EventoEmitido {
    std::string ventana, evento, json;
};

struct Notificacion {
    std::string titulo, cuerpo;
    std::function<void()> al_activar;
};

class AppDoble final : public plataforma::Aplicacion {
public:
    std::shared_ptr<plataforma::Ventana> ventana(std::string_view etiqueta) override;
    Hecho crear_ventana(plataforma::ParametrosVentana parametros, plataforma::ManejadoresVentana manejadores) override;
    bool hay_bandeja(std::string_view id) override;
    Hecho crear_bandeja(plataforma::ParametrosBandeja parametros) override;
    bool cambiar_tooltip_bandeja(std::string_view id, std::string texto) override;
    bool cambiar_menu_bandeja(std::string_view id, plataforma::Menu menu) override;
    bool emitir(std::string_view etiqueta, std::string_view evento, std::string json) override;
    Hecho notificar(std::string titulo, std::string cuerpo, std::function<void()> al_activar) override;
    void en_hilo_principal(std::function<void()> trabajo) override;
    void salir(int codigo) override;

    // Forgets everything recorded and every window and tray icon.
    void reiniciar();

    std::shared_ptr<VentanaDoble> ventana_doble(std::string_view etiqueta);
    std::vector<EventoEmitido> eventos() const;
    std::vector<Notificacion> notificaciones() const;
    std::optional<plataforma::ParametrosBandeja> bandeja(std::string_view id) const;
    std::optional<plataforma::ParametrosVentana> parametros_ventana(std::string_view etiqueta) const;
    std::optional<plataforma::ManejadoresVentana> manejadores(std::string_view etiqueta) const;
    std::optional<int> codigo_salida() const;
    // How often work was handed to the "main thread" (it runs at once).
    int trabajos_principal() const;
    // How often the tooltip and the menu of a tray icon were replaced.
    int cambios_bandeja() const;

    // Makes the next creations fail with this text (empty: succeed).
    void fallar_bandeja(std::string motivo);
    void fallar_ventana(std::string motivo);
    void fallar_notificaciones(std::string motivo);

private:
    mutable std::mutex cerrojo_;
    std::map<std::string, std::shared_ptr<VentanaDoble>, std::less<>> ventanas_;
    std::map<std::string, plataforma::ParametrosVentana, std::less<>> parametros_;
    std::map<std::string, plataforma::ManejadoresVentana, std::less<>> manejadores_;
    std::map<std::string, plataforma::ParametrosBandeja, std::less<>> bandejas_;
    std::vector<EventoEmitido> eventos_;
    std::vector<Notificacion> notificaciones_;
    std::optional<int> salida_;
    int trabajos_ = 0;
    int cambios_bandeja_ = 0;
    std::string fallo_bandeja_, fallo_ventana_, fallo_notificacion_;
};

// Window parameters with only a label.
inline plataforma::ParametrosVentana parametros_de(std::string etiqueta) {
    plataforma::ParametrosVentana parametros;
    parametros.etiqueta = std::move(etiqueta);
    return parametros;
}

// The process-wide double, installed in the application cell on first use.
AppDoble& app_doble();
std::shared_ptr<AppDoble> app_doble_compartida();

}  // namespace tkvl::prueba

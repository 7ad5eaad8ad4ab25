// The application shell as the core sees it: windows by label, the tray, events to the
// page, notifications, the main loop. One rule for threads: every method may be called
// from any thread; the shell carries window, tray and menu work to the main thread.
#pragma once

#include "base/resultado.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl::plataforma {

// The origin under which the shell serves the embedded page.
inline constexpr std::string_view origen_pagina = "tkvl://localhost";

// The names an event may have: letters, digits and "-/:_", not empty. Anything else is
// neither sent nor listened to.
inline bool nombre_evento_valido(std::string_view nombre) {
    if (nombre.empty()) return false;
    for (unsigned char c : nombre) {
        const bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '/' || c == ':' || c == '_';
        if (!valido) return false;
    }
    return true;
}

// Each action answers a plain yes or no, whether the window was there to take it: false
// once it is gone, the one way it can fail. From another thread, true means the action
// is on its way to the main thread.
class Ventana {
public:
    virtual ~Ventana() = default;
    virtual bool mostrar() = 0;
    virtual bool ocultar() = 0;
    virtual bool desminimizar() = 0;
    virtual bool enfocar() = 0;
    virtual bool minimizar() = 0;
    virtual bool maximizar() = 0;
    virtual bool restaurar() = 0;
    virtual bool cerrar() = 0;  // asks to close: the close handler still decides
    // None once the window is gone.
    virtual std::optional<bool> visible() = 0;
    virtual std::optional<bool> maximizada() = 0;
};

enum class EventoVentana { cierre_pedido, redimensionada, otro };
enum class EventoCarga { iniciada, terminada };

struct ParametrosVentana {
    std::string etiqueta;
    std::string titulo;
    std::string pagina;  // path of the embedded page, e.g. "index.html"
    int ancho = 0, alto = 0;
    int ancho_minimo = 0, alto_minimo = 0;
    bool decorada = true;
    bool visible = true;
    std::uint8_t fondo[4] = {0, 0, 0, 255};
};

struct ManejadoresVentana {
    // Whether the view may navigate to the URL.
    std::function<bool(std::string_view url)> al_navegar;
    // A request for a new window; answers whether one may be created.
    std::function<bool(std::string_view url)> abrir_enlace_externo;
    std::function<void(EventoCarga)> al_cargar_pagina;
    // On `cierre_pedido`, setting `impedir_cierre` keeps the window open.
    std::function<void(EventoVentana, bool& impedir_cierre)> eventos_ventana;
};

struct EntradaMenu {
    enum class Tipo { elemento, casilla, separador };
    Tipo tipo = Tipo::elemento;
    std::string id;
    std::string texto;
    bool activa = true;
    bool marcada = false;
};
using Menu = std::vector<EntradaMenu>;

struct EventoBandeja {
    enum class Tipo { clic, doble_clic, entrar, mover, salir };
    enum class Boton { izquierdo, derecho, central };
    Tipo tipo = Tipo::clic;
    Boton boton = Boton::izquierdo;
    bool soltado = true;  // for clicks: at release (true) or at press (false)
};

struct ParametrosBandeja {
    std::string id;
    std::string tooltip;
    Menu menu;
    std::function<void(std::string_view id)> al_menu;
    std::function<void(const EventoBandeja&)> al_clic;
};

class Aplicacion {
public:
    virtual ~Aplicacion() = default;

    virtual std::shared_ptr<Ventana> ventana(std::string_view etiqueta) = 0;
    virtual Hecho crear_ventana(ParametrosVentana parametros, ManejadoresVentana manejadores) = 0;

    virtual bool hay_bandeja(std::string_view id) = 0;
    virtual Hecho crear_bandeja(ParametrosBandeja parametros) = 0;
    // Yes or no, whether there is such a tray to change.
    virtual bool cambiar_tooltip_bandeja(std::string_view id, std::string texto) = 0;
    virtual bool cambiar_menu_bandeja(std::string_view id, Menu menu) = 0;

    // Sends the event with its payload (JSON text) to the listeners of one window. Yes or
    // no, as for a window's actions: no such window, a payload that is not JSON or a name
    // that is not an event's is simply not sent.
    virtual bool emitir(std::string_view etiqueta, std::string_view evento, std::string json) = 0;

    // A desktop notification; `al_activar` runs when the player clicks it.
    virtual Hecho notificar(std::string titulo, std::string cuerpo, std::function<void()> al_activar) = 0;

    virtual void en_hilo_principal(std::function<void()> trabajo) = 0;
    // Ends the event loop with this exit code; returns at once.
    virtual void salir(int codigo) = 0;
};

}  // namespace tkvl::plataforma

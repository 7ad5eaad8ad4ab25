/*
 * Turns window, page-load and navigation events into calls on the main window, the tray and the
 * page. manejadores_principal bundles the handlers for the platform layer, and eventos_ventana
 * passes close and resize events to a local helper each. The one state kept here is the last
 * maximized value seen, so a resize reaches the page only when that value flips.
 */
#include "aplicacion/eventos_ventana.hpp"

#include "aplicacion/bandeja.hpp"
#include "compartido/notificacion.hpp"
#include "comunidad/enlaces.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"

#include <atomic>

namespace tkvl {
namespace {

std::atomic<bool> ultima_maximizada{false};

void al_pedir_cierre(bool& impedir_cierre) {
    // Each early return up to the assignment leaves impedir_cierre as the caller set it: during an
    // exit, without a tray icon or with the setting off, nothing here holds the close back.
    if (saliendo()) return;
    if (!app().hay_bandeja(id_bandeja)) return;
    if (!ajuste_bool("bandeja")) return;
    impedir_cierre = true;
    if (auto ventana = ventana_principal()) ventana->ocultar();
    // The close is already held back by now; only the one-time notice remains.
    if (ajuste_bool("bandejaExplicada")) return;
    guardar_ajustes(Json{{"bandejaExplicada", true}});
    avisar(std::string(titulo_aviso_bandeja), std::string(cuerpo_aviso_bandeja));
}

void al_redimensionar() {
    bool maximizada = false;
    if (hay_app())
        if (auto ventana = ventana_principal()) maximizada = ventana->maximizada().value_or(false);
    // exchange stores the new value and returns the old one in a single atomic step, so of two
    // racing calls with the same new value only one emits.
    if (ultima_maximizada.exchange(maximizada) == maximizada) return;
    if (!hay_app()) return;
    emitir_a_principal("maximizada", maximizada);
}

}  // namespace

void eventos_ventana(plataforma::EventoVentana evento, bool& impedir_cierre) {
    switch (evento) {
        case plataforma::EventoVentana::cierre_pedido: al_pedir_cierre(impedir_cierre); break;
        case plataforma::EventoVentana::redimensionada: al_redimensionar(); break;
        case plataforma::EventoVentana::otro: break;
    }
}

void al_cargar_pagina(plataforma::EventoCarga evento, bool mostrar_al_cargar) {
    if (evento != plataforma::EventoCarga::terminada || !mostrar_al_cargar) return;
    if (auto ventana = ventana_principal()) {
        ventana->mostrar();
        ventana->enfocar();
    }
}

bool al_navegar(std::string_view url) { return url_propia(url); }

bool abrir_enlace_externo(std::string_view url) {
    // The page is not told whether the browser came up.
    if (enlace_permitido(url)) (void)abrir_con_sistema(url);
    return false;
}

void segunda_instancia(std::vector<std::string>, std::filesystem::path) { mostrar_ventana(); }

plataforma::ManejadoresVentana manejadores_principal(bool mostrar_al_cargar) {
    plataforma::ManejadoresVentana manejadores;
    manejadores.al_navegar = al_navegar;
    manejadores.abrir_enlace_externo = abrir_enlace_externo;
    manejadores.al_cargar_pagina = [mostrar_al_cargar](plataforma::EventoCarga evento) {
        al_cargar_pagina(evento, mostrar_al_cargar);
    };
    manejadores.eventos_ventana = eventos_ventana;
    return manejadores;
}

}  // namespace tkvl

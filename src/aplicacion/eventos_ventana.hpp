// The main window's handlers: close to the tray, the maximized state to the page,
// showing on load, navigation, new-window requests and the second start.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

inline constexpr std::string_view titulo_aviso_bandeja = "Sigo aquí, junto al reloj";
inline constexpr std::string_view cuerpo_aviso_bandeja =
    "Te avisaré cuando el servidor vuelva o haya novedades. Para cerrarme del todo: clic derecho en el icono > Salir.";

void eventos_ventana(plataforma::EventoVentana evento, bool& impedir_cierre);
void al_cargar_pagina(plataforma::EventoCarga evento, bool mostrar_al_cargar);
bool al_navegar(std::string_view url);
// Opens an allowed link outside; a window is never created.
bool abrir_enlace_externo(std::string_view url);
void segunda_instancia(std::vector<std::string> argumentos, std::filesystem::path carpeta);

// The four handlers of the main window, with the show-on-load flag fixed.
plataforma::ManejadoresVentana manejadores_principal(bool mostrar_al_cargar);

}  // namespace tkvl

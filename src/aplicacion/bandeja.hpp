// The tray icon: its status text and menu.
#pragma once

#include "base/json.hpp"
#include "plataforma/aplicacion.hpp"

#include <string>
#include <string_view>

namespace tkvl {

inline constexpr std::string_view id_bandeja = "bandeja";

// Rebuilds the tooltip and the menu of the icon; callable from any thread.
void refrescar_bandeja();

// A string's characters, else the compact JSON text.
std::string texto_de_valor(const Json& valor);
// The server's state from the cached web data.
std::string texto_estado_bandeja();
// The product name, a line break and the status text.
std::string tooltip_bandeja();
// The seven entries, read afresh from the settings and the data state.
plataforma::Menu construir_menu_bandeja();

void menu_bandeja(std::string_view id);
void clic_bandeja(const plataforma::EventoBandeja& evento);

}  // namespace tkvl

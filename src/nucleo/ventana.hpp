// The main window: finding, showing and telling it visible, and the page's own address.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <memory>
#include <string_view>

namespace tkvl {

inline constexpr std::string_view etiqueta_principal = "principal";

bool url_propia(std::string_view url);
std::shared_ptr<plataforma::Ventana> ventana_principal();
void mostrar_ventana();
bool ventana_visible();

}  // namespace tkvl

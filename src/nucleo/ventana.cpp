#include "nucleo/ventana.hpp"

#include "nucleo/comun.hpp"

#include <memory>

namespace tkvl {

bool url_propia(std::string_view url) {
    // The shell serves the page under tkvl:// only; the scheme is case-insensitive.
    constexpr std::string_view prefijo = "tkvl://";
    if (url.size() < prefijo.size()) return false;
    for (std::size_t i = 0; i < prefijo.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const char minuscula = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        if (minuscula != prefijo[i]) return false;
    }
    return true;
}

std::shared_ptr<plataforma::Ventana> ventana_principal() { return app().ventana(etiqueta_principal); }

void mostrar_ventana() {
    const auto ventana = ventana_principal();
    if (!ventana) return;
    ventana->desminimizar();
    ventana->mostrar();
    ventana->enfocar();
}

bool ventana_visible() {
    const auto ventana = ventana_principal();
    return ventana && ventana->visible().value_or(false);
}

}  // namespace tkvl

#include "nucleo/ventana.hpp"

#include "nucleo/comun.hpp"

#include <memory>

namespace tkvl {

bool url_propia(std::string_view url) {
    // The shell serves the page under tkvl://localhost only; scheme and host are
    // case-insensitive, and nothing (port, user) may follow the host.
    constexpr std::string_view prefijo = "tkvl://localhost";
    if (url.size() < prefijo.size()) return false;
    for (std::size_t i = 0; i < prefijo.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const char minuscula = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        if (minuscula != prefijo[i]) return false;
    }
    const std::string_view resto = url.substr(prefijo.size());
    return resto.empty() || resto.front() == '/' || resto.front() == '?' || resto.front() == '#';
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

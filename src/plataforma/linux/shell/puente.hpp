// The page's channel to the core: the injected interface script, commands checked
// against the window's grants and answered once, and events pushed to the page.
#pragma once

#include "plataforma/comando.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tkvl::plataforma::gtk {

struct ServiciosPuente {
    std::function<bool(std::string_view ventana, std::string_view origen, std::string_view operacion)> permitido;
    std::function<bool(LlamadaComando)> despachar;
};

// The content manager of one window's view: the script and the channel, for the window
// with this label. `arrastrar` starts a drag of that window.
WebKitUserContentManager* crear_contenido_puente(std::string etiqueta, std::shared_ptr<const ServiciosPuente> servicios,
                                                 std::function<void()> arrastrar);
// The view whose URI gives the origin of the messages; set once the view exists.
void atar_vista_puente(WebKitUserContentManager* contenido, WebKitWebView* vista);

// Delivers an event to the page's listeners; false when the payload is not JSON.
bool emitir_a_pagina(WebKitWebView* vista, std::string_view evento, std::string_view json);

// "scheme://host[:port]" of a URL; empty when it does not parse.
std::string origen_de(const char* url);

}  // namespace tkvl::plataforma::gtk

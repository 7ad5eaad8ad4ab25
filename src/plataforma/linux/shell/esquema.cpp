#include "plataforma/linux/shell/esquema.hpp"

#include "base/url.hpp"
#include "plataforma/linux/shell/hilo.hpp"

#include <brotli/decode.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tkvl::plataforma::gtk {
namespace {

struct Tipo {
    std::string_view extension, tipo;
};
constexpr std::array<Tipo, 10> tipos = {{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
}};

std::string tipo_de(std::string_view ruta) {
    for (const auto& t : tipos)
        if (ruta.size() >= t.extension.size() && ruta.substr(ruta.size() - t.extension.size()) == t.extension)
            return std::string(t.tipo);
    return "application/octet-stream";
}

std::optional<std::string> descomprimir(const incrustado::ArchivoIncrustado& archivo) {
    if (!archivo.brotli) return std::string(archivo.datos);
    std::string salida(archivo.tamano_original, '\0');
    std::size_t tamano = salida.size();
    const auto resultado = BrotliDecoderDecompress(archivo.datos.size(),
                                                   reinterpret_cast<const uint8_t*>(archivo.datos.data()), &tamano,
                                                   reinterpret_cast<uint8_t*>(salida.data()));
    if (resultado != BROTLI_DECODER_RESULT_SUCCESS || tamano != archivo.tamano_original) return std::nullopt;
    return salida;
}

struct Esquema {
    std::string politica;
    PaginaServida pagina;
};

void responder(WebKitURISchemeRequest* peticion, const Esquema& esquema, int estado, const char* razon,
               std::string tipo, std::string datos) {
    auto* bytes = new std::string(std::move(datos));
    GInputStream* flujo = g_memory_input_stream_new_from_data(
        bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) noexcept {});
    // The stream borrows the bytes; they go with it.
    g_object_set_data_full(G_OBJECT(flujo), "tkvl-datos", bytes, [](gpointer p) noexcept {
        delete static_cast<std::string*>(p);
    });
    WebKitURISchemeResponse* respuesta = webkit_uri_scheme_response_new(flujo, static_cast<gint64>(bytes->size()));
    webkit_uri_scheme_response_set_status(respuesta, static_cast<guint>(estado), razon);
    webkit_uri_scheme_response_set_content_type(respuesta, tipo.c_str());
    SoupMessageHeaders* cabeceras = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(cabeceras, "Content-Security-Policy", esquema.politica.c_str());
    // The headers replace the response's own: the content type goes in them as well.
    soup_message_headers_append(cabeceras, "Content-Type", tipo.c_str());
    soup_message_headers_append(cabeceras, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(cabeceras, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(respuesta, cabeceras);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(peticion, respuesta);
    g_object_unref(respuesta);
    g_object_unref(flujo);
}

void al_pedir(WebKitURISchemeRequest* peticion, gpointer datos) noexcept {
    const auto& esquema = *static_cast<const Esquema*>(datos);
    borde("esquema", [&] {
        std::optional<ArchivoPagina> archivo;
        const char* uri = webkit_uri_scheme_request_get_uri(peticion);
        const auto pedida = uri ? peticion_archivo(uri) : std::nullopt;
        if (pedida && pedida->host == "localhost" && !pedida->puerto) archivo = archivo_pagina(esquema.pagina, pedida->ruta);
        if (archivo) responder(peticion, esquema, 200, "OK", std::move(archivo->tipo), std::move(archivo->datos));
        else responder(peticion, esquema, 404, "Not Found", "text/plain; charset=utf-8", "404");
    });
}

std::vector<std::string_view> palabras(std::string_view texto) {
    std::vector<std::string_view> salida;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto inicio = texto.find_first_not_of(" \t", i);
        if (inicio == std::string_view::npos) break;
        const auto fin = std::min(texto.find_first_of(" \t", inicio), texto.size());
        salida.push_back(texto.substr(inicio, fin - inicio));
        i = fin;
    }
    return salida;
}

}  // namespace

std::vector<std::string> origenes_de_directiva(std::string_view politica, std::string_view directiva) {
    std::vector<std::string> origenes;
    std::size_t i = 0;
    while (i <= politica.size()) {
        const auto fin = std::min(politica.find(';', i), politica.size());
        const auto partes = palabras(politica.substr(i, fin - i));
        i = fin + 1;
        if (partes.empty() || partes.front() != directiva) continue;
        for (std::size_t j = 1; j < partes.size(); ++j) {
            const auto fuente = partes[j];
            const auto separador = fuente.find("://");
            if (separador == std::string_view::npos || separador == 0 || fuente.find('*') != std::string_view::npos)
                continue;
            auto origen = std::string(fuente);
            while (origen.size() > separador + 3 && origen.back() == '/') origen.pop_back();
            origenes.push_back(std::move(origen));
        }
    }
    return origenes;
}

PaginaServida pagina_del_launcher() { return {incrustado::pagina(), "ui"}; }

std::optional<ArchivoPagina> archivo_pagina(const PaginaServida& pagina, std::string_view ruta) {
    if (ruta.empty() || ruta.front() != '/') return std::nullopt;
    // Only names of the embedded set exist: nothing is read from the disk.
    std::string relativa = pagina.carpeta + std::string(ruta == "/" ? "/index.html" : ruta);
    const auto archivo = incrustado::buscar(pagina.archivos, relativa);
    if (!archivo) return std::nullopt;
    auto datos = descomprimir(*archivo);
    if (!datos) return std::nullopt;
    return ArchivoPagina{tipo_de(relativa), std::move(*datos)};
}

void registrar_esquema(WebKitWebContext* contexto, std::string politica, PaginaServida pagina) {
    auto* esquema = new Esquema{std::move(politica), std::move(pagina)};
    webkit_web_context_register_uri_scheme(contexto, esquema_pagina, al_pedir, esquema, [](gpointer p) noexcept {
        delete static_cast<Esquema*>(p);
    });
    WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto);
    webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema_pagina);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema_pagina);
}

}  // namespace tkvl::plataforma::gtk

// Any text: a URL is read or refused without a crash, what the HTTP client sends is an
// http(s) URL with a host, and an origin is the URL's own scheme and host. A request
// for a file names a path from the root with no NUL, which reads the same once more.
#include "base/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void peticion(std::string_view texto) {
    const auto pedida = tkvl::peticion_archivo(texto);
    if (!pedida) return;
    const auto& ruta = pedida->ruta;
    if (ruta.empty() || ruta.front() != '/' || ruta.find('\0') != std::string::npos) __builtin_trap();
    // Without escapes (an escaped slash decodes to a separator), what was resolved has
    // nothing left to resolve.
    if (texto.find('%') != std::string_view::npos) return;
    const auto otra = tkvl::peticion_archivo("tkvl://localhost" + ruta);
    if (!otra || otra->ruta != ruta) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    peticion(texto);
    const auto url = tkvl::Url::analizar(texto);
    if (!url) {
        if (tkvl::url_http(texto) || !tkvl::origen_url(texto).empty()) __builtin_trap();
        return 0;
    }
    (void)url->ruta();
    (void)url->consulta();
    (void)url->puerto();
    const auto esquema = url->esquema();
    if (tkvl::url_http(texto) && !(esquema == "http" || esquema == "https")) __builtin_trap();
    const std::string origen = tkvl::origen_url(texto);
    if (origen.empty()) return 0;
    const auto host = url->host();
    if (!esquema || !host || !origen.starts_with(*esquema + "://" + *host)) __builtin_trap();
    // The origin is itself a URL, which gives the same origin again.
    if (tkvl::origen_url(origen) != origen) __builtin_trap();
    return 0;
}

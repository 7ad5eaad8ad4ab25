// Any text: a URL is read or refused without a crash, what the HTTP client sends is an
// http(s) URL with a host, and an origin is the URL's own scheme and host.
#include "base/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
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
    // The origin is itself a URL of the same scheme and written port (a host that was
    // percent-escaped may read as another form of the same address the second time).
    const auto otra = tkvl::Url::analizar(origen);
    if (!otra || otra->esquema() != esquema || otra->puerto_escrito() != url->puerto_escrito()) __builtin_trap();
    return 0;
}

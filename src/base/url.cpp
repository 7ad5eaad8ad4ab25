#include "base/url.hpp"

#include "base/texto.hpp"

#include <curl/curl.h>

namespace tkvl {
namespace {

std::optional<std::string> parte(CURLU* url, CURLUPart cual, unsigned int opciones = 0) {
    char* texto = nullptr;
    if (curl_url_get(url, cual, &texto, opciones) != CURLUE_OK || !texto) return std::nullopt;
    std::string copia(texto);
    curl_free(texto);
    return copia;
}

int valor_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "+" is a blank first, so an escaped "%2B" stays a plus sign. A "%" without two hex
// digits after it is kept as it stands.
std::string decodificar(std::string_view texto) {
    std::string bytes;
    bytes.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < texto.size() && valor_hex(texto[i + 1]) >= 0 && valor_hex(texto[i + 2]) >= 0) {
            bytes += static_cast<char>(valor_hex(texto[i + 1]) * 16 + valor_hex(texto[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return utf8_con_reemplazo(bytes);
}

}  // namespace

void Url::Liberar::operator()(CURLU* url) const { curl_url_cleanup(url); }

std::optional<Url> Url::analizar(std::string_view texto) {
    // The C interface would stop at a NUL and read another URL than the one given.
    if (texto.find('\0') != std::string_view::npos) return std::nullopt;
    std::unique_ptr<CURLU, Liberar> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(texto).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return Url(std::move(url));
}

std::optional<std::string> Url::esquema() const { return parte(url_.get(), CURLUPART_SCHEME); }

std::optional<std::string> Url::host() const { return parte(url_.get(), CURLUPART_HOST); }

std::optional<std::string> Url::puerto() const { return parte(url_.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT); }

std::optional<std::string> Url::puerto_escrito() const { return parte(url_.get(), CURLUPART_PORT); }

std::string Url::ruta() const { return parte(url_.get(), CURLUPART_PATH).value_or("/"); }

std::optional<std::string> Url::consulta() const { return parte(url_.get(), CURLUPART_QUERY); }

bool url_http(std::string_view texto) {
    const auto url = Url::analizar(texto);
    const auto esquema = url ? url->esquema() : std::nullopt;
    return esquema == "http" || esquema == "https";
}

std::string origen_url(std::string_view texto) {
    const auto url = Url::analizar(texto);
    if (!url) return {};
    const auto esquema = url->esquema();
    const auto host = url->host();
    if (!esquema || !host || host->empty()) return {};
    const auto puerto = url->puerto_escrito();
    return *esquema + "://" + *host + (puerto ? ":" + *puerto : "");
}

std::optional<std::string> valor_formulario(std::string_view consulta, std::string_view clave) {
    while (!consulta.empty()) {
        const auto fin = consulta.find('&');
        const std::string_view pieza = consulta.substr(0, fin);
        consulta = fin == std::string_view::npos ? std::string_view() : consulta.substr(fin + 1);
        if (pieza.empty()) continue;
        const auto igual = pieza.find('=');
        if (decodificar(pieza.substr(0, igual)) != clave) continue;
        return igual == std::string_view::npos ? std::string() : decodificar(pieza.substr(igual + 1));
    }
    return std::nullopt;
}

}  // namespace tkvl

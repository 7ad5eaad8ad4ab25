#include "base/url.hpp"

#include "base/texto.hpp"

#include <curl/curl.h>

#include <vector>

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

bool es_punto(std::string_view segmento) { return segmento == "." || segmento == "%2e" || segmento == "%2E"; }

bool son_dos_puntos(std::string_view segmento) {
    if (segmento.size() < 2) return false;
    for (std::size_t corte = 1; corte < segmento.size(); ++corte)
        if (es_punto(segmento.substr(0, corte)) && es_punto(segmento.substr(corte))) return true;
    return false;
}

// The path's "." and ".." segments resolved as a relative reference's are.
std::string sin_puntos(std::string_view ruta) {
    std::vector<std::string_view> salida;
    ruta.remove_prefix(1);  // the leading "/"
    while (true) {
        const auto fin = ruta.find('/');
        const auto segmento = ruta.substr(0, fin);
        const bool ultimo = fin == std::string_view::npos;
        if (son_dos_puntos(segmento)) {
            if (!salida.empty()) salida.pop_back();
            if (ultimo) salida.emplace_back();
        } else if (es_punto(segmento)) {
            if (ultimo) salida.emplace_back();
        } else {
            salida.push_back(segmento);
        }
        if (ultimo) break;
        ruta.remove_prefix(fin + 1);
    }
    std::string resuelta;
    for (const auto segmento : salida) resuelta.append("/").append(segmento);
    return resuelta.empty() ? "/" : resuelta;
}

bool escape_roto(std::string_view texto) {
    for (auto i = texto.find('%'); i != std::string_view::npos; i = texto.find('%', i + 1))
        if (i + 2 >= texto.size() || valor_hex(texto[i + 1]) < 0 || valor_hex(texto[i + 2]) < 0) return true;
    return false;
}

// None for a "%" without two hex digits or an escaped NUL.
std::optional<std::string> sin_escapes(std::string_view texto) {
    std::string bytes;
    bytes.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '%') {
            bytes += texto[i];
            continue;
        }
        if (i + 2 >= texto.size() || valor_hex(texto[i + 1]) < 0 || valor_hex(texto[i + 2]) < 0) return std::nullopt;
        const char c = static_cast<char>(valor_hex(texto[i + 1]) * 16 + valor_hex(texto[i + 2]));
        if (c == '\0') return std::nullopt;
        bytes += c;
        i += 2;
    }
    return bytes;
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
    std::string origen = *esquema + "://" + *host + (puerto ? ":" + *puerto : "");
    // libcurl decodes part of an escaped host: an origin is only given when it reads back
    // as the same address, so that no two readings of one text can differ.
    const auto otra = Url::analizar(origen);
    if (!otra || otra->esquema() != esquema || otra->host() != host || otra->puerto_escrito() != puerto) return {};
    return origen;
}

std::optional<PeticionArchivo> peticion_archivo(std::string_view texto) {
    if (texto.find('\0') != std::string_view::npos || escape_roto(texto)) return std::nullopt;
    texto = texto.substr(0, texto.find_first_of("?#"));
    const auto esquema = texto.find(':');
    if (esquema == std::string_view::npos || texto.substr(esquema + 1, 2) != "//") return std::nullopt;
    // libcurl would take the host out of the path of "scheme:///host/"; an empty path
    // names no file.
    const auto ruta = texto.find('/', esquema + 3);
    if (ruta == std::string_view::npos || ruta == esquema + 3) return std::nullopt;
    // libcurl reads the host and port (the user's part named no file); the path is taken
    // as written, whatever bytes it holds.
    auto autoridad = texto.substr(esquema + 3, ruta - esquema - 3);
    if (const auto arroba = autoridad.find('@'); arroba != std::string_view::npos) autoridad.remove_prefix(arroba + 1);
    // A second "@" is part of the host.
    if (autoridad.find('@') != std::string_view::npos) return std::nullopt;
    const auto url = Url::analizar(std::string(texto.substr(0, esquema + 3)).append(autoridad) + "/");
    auto host = url ? url->host() : std::nullopt;
    if (!host) return std::nullopt;
    auto decodificada = sin_escapes(sin_puntos(texto.substr(ruta)));
    if (!decodificada) return std::nullopt;
    return PeticionArchivo{std::move(*host), url->puerto_escrito(), std::move(*decodificada)};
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

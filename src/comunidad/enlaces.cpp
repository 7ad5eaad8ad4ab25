#include "comunidad/enlaces.hpp"

#include "compartido/api.hpp"
#include "nucleo/comun.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace tkvl {
namespace {

// Hosts to which any https link may go: the chat service's invites and site, and the
// game platform's site and download host.
constexpr std::array<std::string_view, 4> hosts_fijos = {"discord.gg", "discord.com", "fivem.net", "runtime.fivem.net"};

struct Origen {
    std::string esquema, host, puerto;
    bool operator==(const Origen&) const = default;
};

struct LiberarUrl {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> parte(CURLU* url, CURLUPart cual, unsigned int opciones) {
    char* texto = nullptr;
    if (curl_url_get(url, cual, &texto, opciones) != CURLUE_OK || !texto) return std::nullopt;
    std::string copia(texto);
    curl_free(texto);
    return copia;
}

// Scheme, lower-case host and port (the default one when none is written) of an
// absolute URL. Only schemes with a host have an origin that can equal another.
// Browsers read a backslash as a slash and drop blanks and controls where the parser
// here would not, so such texts are refused rather than read two ways.
std::optional<Origen> origen(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    for (const unsigned char c : texto)
        if (c <= 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    const std::unique_ptr<CURLU, LiberarUrl> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(texto).c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto esquema = parte(url.get(), CURLUPART_SCHEME, 0);
    auto host = parte(url.get(), CURLUPART_HOST, 0);
    auto puerto = parte(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!esquema || !host || host->empty() || !puerto) return std::nullopt;
    std::transform(host->begin(), host->end(), host->begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    return Origen{std::move(*esquema), std::move(*host), std::move(*puerto)};
}

bool con_origen(std::string_view esquema) {
    return esquema == "http" || esquema == "https" || esquema == "ws" || esquema == "wss" || esquema == "ftp";
}

}  // namespace

bool enlace_permitido(std::string_view url) {
    const auto enlace = origen(url);
    const auto base = origen(base_api());
    if (!enlace || !base) return false;
    if (con_origen(enlace->esquema) && *enlace == *base) return true;
    if (enlace->esquema != "https") return false;
    if (std::find(hosts_fijos.begin(), hosts_fijos.end(), enlace->host) != hosts_fijos.end()) return true;
    const std::string texto(url);
    auto estado = bloquear_estado_datos();
    return estado->enlaces.contains(texto);
}

}  // namespace tkvl

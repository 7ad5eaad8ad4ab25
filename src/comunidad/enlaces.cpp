#include "comunidad/enlaces.hpp"

#include "base/url.hpp"
#include "compartido/api.hpp"
#include "nucleo/comun.hpp"

#include <algorithm>
#include <array>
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

// Scheme, lower-case host and port (the default one when none is written) of an
// absolute URL. Only schemes with a host have an origin that can equal another.
// Browsers read a backslash as a slash and drop blanks and controls where the parser
// here would not, so such texts are refused rather than read two ways.
std::optional<Origen> origen(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    for (const unsigned char c : texto)
        if (c <= 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    const auto url = Url::analizar(texto);
    if (!url) return std::nullopt;
    auto esquema = url->esquema();
    auto host = url->host();
    auto puerto = url->puerto();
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

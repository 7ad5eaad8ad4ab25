// URLs parsed by libcurl's URL interface, and form-encoded queries.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct Curl_URL CURLU;

namespace tkvl {

class Url {
public:
    // None when libcurl does not read the text as an absolute URL. Any scheme is read,
    // also those libcurl cannot fetch (the page's own "tkvl").
    static std::optional<Url> analizar(std::string_view texto);

    // The scheme in lower case; the host as written; the port as written, or the
    // scheme's own when none is. Each is none when libcurl has none to give.
    std::optional<std::string> esquema() const;
    std::optional<std::string> host() const;
    std::optional<std::string> puerto() const;
    // The port only when the text writes one.
    std::optional<std::string> puerto_escrito() const;
    // The path as written (percent-escapes kept), "/" when empty.
    std::string ruta() const;
    // The query without "?", as written; none when the URL has none.
    std::optional<std::string> consulta() const;

private:
    struct Liberar {
        void operator()(CURLU* url) const;
    };
    explicit Url(std::unique_ptr<CURLU, Liberar> url) : url_(std::move(url)) {}
    std::unique_ptr<CURLU, Liberar> url_;
};

// An absolute URL whose scheme is http or https: the only ones the HTTP client sends.
bool url_http(std::string_view texto);

// "scheme://host[:port]" with the scheme in lower case, the host as read and the port
// only when one is written; empty when the text has no host.
std::string origen_url(std::string_view texto);

// A request for a file as a file server reads it, query and fragment left out.
struct PeticionArchivo {
    std::string host;                   // as Url reads it
    std::optional<std::string> puerto;  // only when written
    // Dot segments resolved (an escaped dot is a dot, an escaped slash no separator), then
    // percent-escapes decoded.
    std::string ruta;
};
// None unless the text is "scheme://host/path", or when an escape in the path is broken or
// decodes to a NUL.
std::optional<PeticionArchivo> peticion_archivo(std::string_view texto);

// The value of the first pair named `clave` in an application/x-www-form-urlencoded
// text: pieces split at "&" (empty ones skipped), each at its first "=", "+" read as a
// blank, percent-escapes decoded, invalid UTF-8 replaced by U+FFFD. None when no pair
// has that name.
std::optional<std::string> valor_formulario(std::string_view consulta, std::string_view clave);

}  // namespace tkvl

#include "base/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tkvl {
namespace {

TEST(Url, EsquemaHostYPuertoConElPropioDelEsquema) {
    const struct {
        const char* url;
        std::optional<std::string> esquema, host, puerto;
    } casos[] = {
        {"https://toravelkelvane.es/a?b", "https", "toravelkelvane.es", "443"},
        {"http://127.0.0.1:8080/", "http", "127.0.0.1", "8080"},
        {"http://h/", "http", "h", "80"},
        {"ftp://h", "ftp", "h", "21"},
        {"HTTPS://Ejemplo.ORG", "https", "Ejemplo.ORG", "443"},
        {"http://[::1]:9/", "http", "[::1]", "9"},
        {"https://h:443/", "https", "h", "443"},
    };
    for (const auto& caso : casos) {
        const auto url = Url::analizar(caso.url);
        ASSERT_TRUE(url) << caso.url;
        EXPECT_EQ(url->esquema(), caso.esquema) << caso.url;
        EXPECT_EQ(url->host(), caso.host) << caso.url;
        EXPECT_EQ(url->puerto(), caso.puerto) << caso.url;
    }
    for (const char* malo : {"", "/relativa", "https://"})
        EXPECT_FALSE(Url::analizar(malo)) << malo;
    EXPECT_FALSE(Url::analizar(std::string_view("https://h/\0x", 12)));
}

// What the HTTP client sends to and the origin the shell compares with its policy.
TEST(Url, SoloHttpSeEnviaYElOrigenComoEstaEscrito) {
    const struct {
        const char* url;
        bool http;
        const char* origen;
    } casos[] = {
        {"https://toravelkelvane.es/api?x", true, "https://toravelkelvane.es"},
        {"HTTP://127.0.0.1:3090/a.png", true, "http://127.0.0.1:3090"},
        {"https://h:443/", true, "https://h:443"},
        {"http://[::1]:9/", true, "http://[::1]:9"},
        {"tkvl://localhost/index.html", false, "tkvl://localhost"},
        {"TKVL://LocalHost:80/", false, "tkvl://LocalHost:80"},
        {"ftp://h/", false, "ftp://h"},
        {"toravelkelvane.es/api", false, ""},
        {"file:///tmp/x", false, ""},
        {"about:blank", false, ""},
        {"data:image/png;base64,AA", false, ""},
        {"http://h:65536/", false, ""},
        {"", false, ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(url_http(caso.url), caso.http) << caso.url;
        EXPECT_EQ(origen_url(caso.url), caso.origen) << caso.url;
    }
    EXPECT_FALSE(url_http(std::string_view("http://h/\0", 10)));
}

// How the page's own scheme reads a request for a file: host, written port and the path
// with its dots resolved before its escapes are decoded.
TEST(Url, LaPeticionDeUnArchivo) {
    const struct {
        const char* url;
        std::optional<std::string> host, puerto, ruta;
    } casos[] = {
        {"tkvl://localhost/index.html", "localhost", {}, "/index.html"},
        {"tkvl://localhost/", "localhost", {}, "/"},
        {"tkvl://localhost/img/logo.png?v=2#arriba", "localhost", {}, "/img/logo.png"},
        {"tkvl://localhost/%C3%B1%20x", "localhost", {}, "/ñ x"},
        // An escaped slash is decoded but separates nothing.
        {"tkvl://localhost/img%2Flogo.png", "localhost", {}, "/img/logo.png"},
        {"tkvl://localhost/a%2F..%2Findex.html", "localhost", {}, "/a/../index.html"},
        // Dots, escaped or not, never climb above the root.
        {"tkvl://localhost/img/../index.html", "localhost", {}, "/index.html"},
        {"tkvl://localhost/../../index.html", "localhost", {}, "/index.html"},
        {"tkvl://localhost/img/%2E%2e/index.html", "localhost", {}, "/index.html"},
        {"tkvl://localhost/a/b/.%2E/%2e./x/%2E/y", "localhost", {}, "/x/y"},
        {"tkvl://localhost/img/./logo.png", "localhost", {}, "/img/logo.png"},
        {"tkvl://localhost/img/..", "localhost", {}, "/"},
        {"tkvl://localhost/img/.", "localhost", {}, "/img/"},
        {"tkvl://localhost/...", "localhost", {}, "/..."},
        {"tkvl://localhost//x", "localhost", {}, "//x"},
        // The query and fragment are no part of the name.
        {"tkvl://localhost/a%3Fb%23c", "localhost", {}, "/a?b#c"},
        {"tkvl://localhost/index.html?a b%00", "localhost", {}, "/index.html"},
        {"tkvl://usuario:clave@localhost/", "localhost", {}, "/"},
        {"tkvl://local%68ost/", "localhost", {}, "/"},
        {"tkvl://localhost:/x", "localhost", {}, "/x"},
        {"tkvl://localhost:8080/x", "localhost", "8080", "/x"},
        {"tkvl://LOCALHOST/x", "LOCALHOST", {}, "/x"},
        {"tkvl://otra/x", "otra", {}, "/x"},
        // Refused: an empty path, no "//host", a broken or NUL escape anywhere, a host
        // with "@".
        {"tkvl://localhost", {}, {}, {}},
        {"tkvl://localhost?x", {}, {}, {}},
        {"tkvl://localhost#x", {}, {}, {}},
        {"tkvl:///localhost/x", {}, {}, {}},
        {"tkvl:/localhost/x", {}, {}, {}},
        {"tkvl:localhost/x", {}, {}, {}},
        {"tkvl://localhost/a%00b", {}, {}, {}},
        {"tkvl://localhost/a%zz", {}, {}, {}},
        {"tkvl://localhost/a%2", {}, {}, {}},
        {"tkvl://localhost/?%F", {}, {}, {}},
        {"tkvl://a@b@localhost/", {}, {}, {}},
        {"tkvl://localhost:x/", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const auto& caso : casos) {
        const auto pedida = peticion_archivo(caso.url);
        ASSERT_EQ(pedida.has_value(), caso.ruta.has_value()) << caso.url;
        if (!pedida) continue;
        EXPECT_EQ(pedida->host, caso.host) << caso.url;
        EXPECT_EQ(pedida->puerto, caso.puerto) << caso.url;
        EXPECT_EQ(pedida->ruta, caso.ruta) << caso.url;
    }
    EXPECT_FALSE(peticion_archivo(std::string_view("tkvl://localhost/a\0b", 19)));
}

}  // namespace
}  // namespace tkvl

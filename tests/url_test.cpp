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

}  // namespace
}  // namespace tkvl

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

}  // namespace
}  // namespace tkvl

#include "base/texto.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(Utf8ConReemplazo, CadaByteInvalidoEsUnReemplazo) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* nombre;
        std::string bytes, texto;
    } casos[] = {
        {"ASCII", "abc", "abc"},
        {"válido de varios bytes", "ñ€\U0001F600", "ñ€\U0001F600"},
        {"byte suelto entre texto", "a\xff" "b", "a" + r + "b"},
        {"secuencia cortada al final", "ab\xE2\x82", "ab" + r + r},
        {"sobrelarga", "\xC0\xAF", r + r},
        {"sustituto", "\xED\xA0\x80", r + r + r},
        {"más allá de U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"inválido y luego válido", "\x80ñ\xfe", r + "ñ" + r},
        {"vacío", "", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(utf8_con_reemplazo(caso.bytes), caso.texto) << caso.nombre;
        EXPECT_TRUE(utf8_valido(utf8_con_reemplazo(caso.bytes))) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl

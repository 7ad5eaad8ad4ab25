#include "base/texto.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// One count for both: the cut and the length agree on every kind of byte.
TEST(Utf16, UnidadesYCorteEnCaracteresEnteros) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
    const std::string enie = "\xC3\xB1";           // U+00F1: one unit
    struct Caso {
        const char* nombre;
        std::string texto;
        std::size_t unidades;
        std::size_t limite;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"cabe entero", "hola", 4, 4, "hola"},
        {"se corta", "hola mundo", 10, 4, "hola"},
        {"límite cero", "hola", 4, 0, ""},
        {"dos bytes cuentan uno", enie + enie + enie, 3, 2, enie + enie},
        {"suplementario en el borde se queda fuera", std::string(2, 'a') + emoji, 4, 3, "aa"},
        {"suplementario que cabe", std::string(2, 'a') + emoji, 4, 4, "aa" + emoji},
        {"tres bytes", "\xE2\x82\xAC\xE2\x82\xAC", 2, 1, "\xE2\x82\xAC"},
        {"NUL es un carácter", std::string("a\0b", 3), 3, 2, std::string("a\0", 2)},
        {"byte suelto cuenta uno", "\xff\xfe" "a", 3, 2, "\xff\xfe"},
        {"secuencia rota no se junta", "\xF0\x9F\x98" "a", 4, 2, "\xF0\x9F"},
        {"vacío", "", 0, 5, ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(unidades_utf16(caso.texto), caso.unidades) << caso.nombre;
        EXPECT_EQ(recortar_utf16(caso.texto, caso.limite), caso.esperado) << caso.nombre;
    }
}

TEST(PuntoUtf8, UnPuntoPorSecuenciaValidaYUnReemplazoPorByteInvalido) {
    using Puntos = std::vector<std::pair<char32_t, std::size_t>>;
    const struct {
        const char* nombre;
        std::string bytes;
        Puntos puntos;
    } casos[] = {
        {"ASCII y control", "a\t", {{'a', 1}, {'\t', 1}}},
        {"dos, tres y cuatro bytes", "ñ€\U0001F600", {{0xF1, 2}, {0x20AC, 3}, {0x1F600, 4}}},
        {"los extremos", "\x7F\xC2\x80\xF4\x8F\xBF\xBF", {{0x7F, 1}, {0x80, 2}, {0x10FFFF, 4}}},
        {"continuación suelta", "\x80" "a", {{0xFFFD, 1}, {'a', 1}}},
        {"cortada al final", "\xE2\x82", {{0xFFFD, 1}, {0xFFFD, 1}}},
        {"cortada por ASCII", "\xE2" "a", {{0xFFFD, 1}, {'a', 1}}},
        {"sobrelarga", "\xC0\xAF\xE0\x80\xAF", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
        {"sustituto", "\xED\xA0\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
        {"más allá de U+10FFFF", "\xF4\x90\x80\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
        {"byte que nunca empieza nada", "\xFF\xF8", {{0xFFFD, 1}, {0xFFFD, 1}}},
    };
    for (const auto& caso : casos) {
        Puntos leidos;
        for (std::size_t i = 0; i < caso.bytes.size();) {
            const auto p = punto_utf8(caso.bytes, i);
            leidos.emplace_back(p.punto, p.bytes);
            i += p.bytes;
        }
        EXPECT_EQ(leidos, caso.puntos) << caso.nombre;
    }
}

TEST(Caracteres, LosPrimerosYLosUltimosSinPartirNinguno) {
    const struct {
        const char* nombre;
        std::string texto;
        std::size_t n;
        std::string primeros, ultimos;
    } casos[] = {
        {"ASCII", "abcd", 2, "ab", "cd"},
        {"ninguno", "abcd", 0, "", ""},
        {"más de los que hay", "ab", 5, "ab", "ab"},
        {"varios bytes cuentan uno", "ñ€\U0001F600x", 2, "ñ€", "\U0001F600x"},
        {"continuación suelta va con el anterior", "a\x80" "b\x80", 1, "a\x80", "b\x80"},
        {"byte de inicio suelto cuenta uno", "\xFF" "ab\xE2", 2, "\xFF" "a", "b\xE2"},
        {"continuación al principio", "\x80\x80" "a", 3, "\x80\x80" "a", "\x80\x80" "a"},
        {"vacío", "", 3, "", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(primeros_caracteres(caso.texto, caso.n), caso.primeros) << caso.nombre;
        EXPECT_EQ(ultimos_caracteres(caso.texto, caso.n), caso.ultimos) << caso.nombre;
    }
}

TEST(EspacioUnicode, LosVeinticincoDeWhiteSpaceYNingunoMas) {
    // Unicode's PropList.txt: 0009..000D, 0020, 0085, 00A0, 1680, 2000..200A, 2028, 2029,
    // 202F, 205F, 3000.
    std::size_t espacios = 0;
    for (char32_t p = 0; p <= 0x10FFFF; ++p) espacios += es_espacio_unicode(p);
    EXPECT_EQ(espacios, 25u);
    for (char32_t p : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(es_espacio_unicode(p)) << std::hex << static_cast<unsigned>(p);
    // Format characters and the old Mongolian vowel separator are not white space.
    for (char32_t p : {0x08, 0x0E, 0x1C, 0x84, 0x180E, 0x200B, 0x2060, 0xFEFF, 0xFFFD})
        EXPECT_FALSE(es_espacio_unicode(p)) << std::hex << static_cast<unsigned>(p);
}

TEST(RecortarEspacios, UnicodeOSoloASCII) {
    const struct {
        const char* nombre;
        std::string texto, unicode, ascii;
    } casos[] = {
        {"blancos", "  a b  ", "a b", "a b"},
        {"controles de espacio", "\t\n\v\f\r a \r\n", "a", "a"},
        {"sin espacios", "a", "a", "a"},
        {"solo espacios", " \t ", "", ""},
        {"vacío", "", "", ""},
        {"no separable y NEL", "\u00A0a\u0085", "a", "\u00A0a\u0085"},
        {"ideográfico y de línea", "\u3000\u2028 x\u2029", "x", "\u3000\u2028 x\u2029"},
        {"anchura cero no es espacio", "\u200Ba\uFEFF", "\u200Ba\uFEFF", "\u200Ba\uFEFF"},
        {"byte inválido no es espacio", " \xFF\x85 ", "\xFF\x85", "\xFF\x85"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(recortar_espacios_unicode(caso.texto), caso.unicode) << caso.nombre;
        EXPECT_EQ(recortar_espacios_ascii(caso.texto), caso.ascii) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl

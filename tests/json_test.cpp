/*
 * Checks two rules of leer_json: nesting past a fixed depth is refused, and lone surrogate escapes
 * are read as U+FFFD. Both are tables of texts, where a refused text gives no value.
 */
#include "base/json.hpp"

#include "soporte/hostil.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(LeerJson, LaProfundidadTieneTope) {
    const std::size_t tope = profundidad_maxima_json;
    // Only real nesting counts, not brackets inside a text or the number of siblings: 5001 empty
    // arrays in one array are just two levels. In the escaped backslash case the text does end, so
    // the array after it sits one level deeper and passes the limit.
    const struct {
        const char* nombre;
        std::string texto;
        bool valido;
    } casos[] = {
        {"arrays hasta el tope", prueba::json_anidado(tope, false), true},
        {"objetos hasta el tope", prueba::json_anidado(tope, true), true},
        {"arrays uno más", prueba::json_anidado(tope + 1, false), false},
        {"objetos uno más", prueba::json_anidado(tope + 1, true), false},
        {"100.000 arrays", prueba::json_anidado(100'000, false), false},
        {"100.000 objetos", prueba::json_anidado(100'000, true), false},
        {"corchetes dentro de un texto", "[\"" + std::string(1000, '[') + "\"]", true},
        {"comilla escapada en el texto", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"barra escapada cierra el texto", "[\"\\\\\"," + prueba::json_anidado(tope, false) + "]", false},
        {"muchos hermanos poco hondos", "[" + [] {
             std::string lista;
             for (int i = 0; i < 5000; ++i) lista += "[],";
             return lista + "[]";
         }() + "]", true},
    };
    for (const auto& caso : casos) {
        const auto valor = leer_json(caso.texto);
        EXPECT_EQ(valor.has_value(), caso.valido) << caso.nombre;
        // What is read can be copied and printed without running the stack out.
        if (valor) {
            // Printing and reading again must also give back an equal value.
            EXPECT_EQ(leer_json(json_compacto(Json(*valor))), valor) << caso.nombre;
        }
    }
}

TEST(LeerJson, SustitutosSueltosComoFffd) {
    // U+FFFD in UTF-8, the form in which the parsed text is compared.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Caso {
        const char* nombre;
        std::string texto;
        std::optional<Json> valor;
    };
    // A high surrogate pairs only with a low one right after it: of two highs and a low, the first
    // is replaced and the other two form the emoji. An escaped backslash before ud800 leaves plain
    // characters.
    const std::vector<Caso> casos = {
        {"alto suelto", R"({"titulo":"ab\ud83dc"})", Json{{"titulo", "ab" + fffd + "c"}}},
        {"bajo suelto al final", R"(["x\uDE00"])", Json::array({"x" + fffd})},
        {"par entero", R"(["\ud83d\ude00"])", Json::array({emoji})},
        {"dos altos seguidos", R"(["\ud83d\ud83d\ude00"])", Json::array({fffd + emoji})},
        {"barra escapada antes", R"(["\\ud800"])", Json::array({"\\ud800"})},
        {"en una clave", R"({"\udc00":1})", Json{{fffd, 1}}},
        {"escape corto sigue mal", R"(["\ud8"])", std::nullopt},
        {"fuera de un texto no se toca", R"(\ud800)", std::nullopt},
        {"sin sustitutos", R"({"a":"\u00f1\"\\"})", Json{{"a", "\xC3\xB1\"\\"}}},
    };
    for (const auto& caso : casos) EXPECT_EQ(leer_json(caso.texto), caso.valor) << caso.nombre;
}

}  // namespace
}  // namespace tkvl

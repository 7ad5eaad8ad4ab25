#include "base/json.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(LeerJson, SustitutosSueltosComoFffd) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Caso {
        const char* nombre;
        std::string texto;
        std::optional<Json> valor;
    };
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

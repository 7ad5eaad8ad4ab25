#include "base/json.hpp"

#include "soporte/hostil.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(LeerJson, LaProfundidadTieneTope) {
    const std::size_t tope = profundidad_maxima_json;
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
            EXPECT_EQ(leer_json(json_compacto(Json(*valor))), valor) << caso.nombre;
        }
    }
}

}  // namespace
}  // namespace tkvl

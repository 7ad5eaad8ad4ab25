#include "base/http.hpp"

#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tkvl {
namespace {

using namespace std::chrono_literals;

// A receiver that fails must end the transfer as a failure: its exception must never
// unwind through libcurl's C frames.
TEST(ClienteHttp, UnDestinoQueFallaTerminaLaTransferenciaSinLanzar) {
    prueba::WebPrueba web;
    const struct {
        const char* nombre;
        std::function<bool(std::string_view)> destino;
    } casos[] = {
        {"devuelve false", [](std::string_view) { return false; }},
        {"lanza", [](std::string_view) -> bool { throw std::runtime_error("disco lleno"); }},
    };
    for (const auto& caso : casos) {
        PeticionHttp peticion;
        peticion.url = web.base() + "/api/estado";
        peticion.limite = 5s;
        peticion.destino = caso.destino;
        ResultadoHttp resultado;
        EXPECT_NO_THROW(resultado = ClienteHttp::por_defecto().enviar(peticion)) << caso.nombre;
        EXPECT_FALSE(resultado) << caso.nombre;
        EXPECT_EQ(resultado.estado_sin_cuerpo, 200) << caso.nombre;
    }
    // The client is still usable afterwards.
    PeticionHttp peticion;
    peticion.url = web.base() + "/api/estado";
    peticion.limite = 5s;
    const auto resultado = ClienteHttp::por_defecto().enviar(peticion);
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado.respuesta->estado, 200);
}

}  // namespace
}  // namespace tkvl

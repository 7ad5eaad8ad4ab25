#include "base/http.hpp"

#include "soporte/hostil.hpp"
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

// A reply body is bounded by its decoded size, so a small compressed reply cannot grow
// without end; past the bound the transfer ends as a failure after the head.
TEST(ClienteHttp, ElCuerpoDescodificadoTieneTope) {
    prueba::WebPrueba web;
    prueba::RespuestaPrueba justo;
    justo.cuerpo = std::string(maximo_cuerpo_http, 'a');
    prueba::RespuestaPrueba pasado;
    pasado.cuerpo = std::string(maximo_cuerpo_http + 1, 'a');
    const struct {
        const char* nombre;
        prueba::RespuestaPrueba respuesta;
        bool cabe;
    } casos[] = {
        {"justo en el tope", justo, true},
        {"un byte más", pasado, false},
        {"bomba gzip", prueba::respuesta_hostil(prueba::Hostil::gzip), false},
        {"bomba brotli", prueba::respuesta_hostil(prueba::Hostil::brotli), false},
        {"50 MB", prueba::respuesta_hostil(prueba::Hostil::grande), false},
    };
    for (const auto& caso : casos) {
        web.responder("/x", caso.respuesta);
        PeticionHttp peticion;
        peticion.url = web.base() + "/x";
        peticion.limite = 20s;
        const auto resultado = ClienteHttp::por_defecto().enviar(peticion);
        EXPECT_EQ(resultado.operator bool(), caso.cabe) << caso.nombre << ": " << resultado.error;
        if (caso.cabe) {
            EXPECT_EQ(resultado.respuesta->cuerpo.size(), maximo_cuerpo_http) << caso.nombre;
        } else {
            EXPECT_EQ(resultado.error, "la respuesta es demasiado grande") << caso.nombre;
            EXPECT_EQ(resultado.estado_sin_cuerpo, 200) << caso.nombre;
        }
    }
}

}  // namespace
}  // namespace tkvl

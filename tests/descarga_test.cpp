/*
 * Drives descargar against a local fake web server through a table of cases and checks how each
 * download ends. A case sets the server's answer and may change the request or make the receiver
 * refuse or throw; the loop wires both receiver callbacks to a Recibido that records statuses,
 * bytes and pieces. The end, the presence of error text and the recorded data are then compared
 * with the row. The server is reset before each case, so nothing carries over from one to the
 * next.
 */
#include "base/descarga.hpp"

#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using Fin = ResultadoDescarga::Fin;

struct Recibido {
    std::vector<long> estados;
    std::string cuerpo;
    int trozos = 0;
};

TEST(Descargar, CadaFinConSuCausa) {
    prueba::WebPrueba web;
    std::string grande(300 * 1024, 'x');
    // A run of equal bytes would hide swapped pieces. Index 7 gets 'h' and index 28 gets 'c'; the
    // pattern repeats after 182 bytes.
    for (std::size_t i = 0; i < grande.size(); i += 7) grande[i] = static_cast<char>('a' + i % 26);
    prueba::RespuestaPrueba lenta;
    lenta.cuerpo = "0123456789";
    lenta.trozo = 1;
    // Has to stay well below the 400ms passed to descargar, or the case that expects completa
    // would stall.
    lenta.pausa_trozo = 100ms;
    prueba::RespuestaPrueba cortada;
    cortada.cuerpo = std::string(4096, 'c');
    // The row that uses this answer expects 2048 of the 4096 bytes and then parada: what came
    // before the stall stays delivered.
    cortada.cortar_cuerpo = true;
    const std::atomic<bool> cancelado{true};
    std::uint16_t cerrado;
    {
        // Lends its port number and goes away with the block, which leaves a valid port where
        // nobody should be listening.
        prueba::WebPrueba otra;
        cerrado = otra.puerto();
    }

    const struct {
        const char* nombre;
        prueba::RespuestaPrueba respuesta;
        std::function<void(PeticionHttp&)> cambiar;
        std::function<bool(long)> al_empezar;
        std::function<bool(std::string_view)> al_recibir;
        Fin fin;
        std::vector<long> estados;
        std::string cuerpo;
    } casos[] = {
        {"un cuerpo grande entero y en orden", {200, grande}, {}, {}, {}, Fin::completa, {200}, grande},
        {"un estado de error también se entrega", {404, "no"}, {}, {}, {}, Fin::completa, {404}, "no"},
        {"sin cuerpo: el estado al final", {204, ""}, {}, {}, {}, Fin::completa, {204}, ""},
        // Each wait is bounded, not the whole: ten pieces a tenth apart outlast it.
        {"lenta pero sin pararse", lenta, {}, {}, {}, Fin::completa, {200}, "0123456789"},
        {"el receptor no empieza", {200, "abc"}, {}, [](long) { return false; }, {}, Fin::detenida, {200}, ""},
        {"el receptor para", {200, grande}, {}, {}, [](std::string_view) { return false; }, Fin::detenida, {200}, ""},
        {"el receptor lanza", {200, "abc"}, {}, {},
         [](std::string_view) -> bool { throw std::runtime_error("disco lleno"); }, Fin::detenida, {200}, ""},
        {"el cuerpo se para", cortada, {}, {}, {}, Fin::parada, {200}, std::string(2048, 'c')},
        {"cancelada", {200, "abc"}, [&](PeticionHttp& p) { p.cancelado = &cancelado; }, {}, {}, Fin::fallo, {}, ""},
        {"nadie escucha", {200, "abc"},
         [&](PeticionHttp& p) { p.url = "http://127.0.0.1:" + std::to_string(cerrado) + "/x"; }, {}, {}, Fin::fallo, {}, ""},
        {"una cabecera con salto de línea", {200, "abc"},
         [](PeticionHttp& p) { p.cabeceras = {"X-Uno: a\r\nX-Dos: b"}; }, {}, {}, Fin::fallo, {}, ""},
    };
    for (const auto& caso : casos) {
        // Also forgets the recorded requests, so the check after the loop sees those of the last
        // row alone: the split header has to stay last.
        web.reiniciar();
        web.responder("/x", caso.respuesta);
        PeticionHttp peticion;
        peticion.url = web.base() + "/x";
        // Runs after the URL is set, so a row can replace it.
        if (caso.cambiar) caso.cambiar(peticion);
        Recibido recibido;
        ReceptorDescarga receptor;
        receptor.al_empezar = [&](long estado) {
            // Noted before the row's own callback answers, which is why a refused start still
            // expects {200}.
            recibido.estados.push_back(estado);
            return caso.al_empezar ? caso.al_empezar(estado) : true;
        };
        receptor.al_recibir = [&](std::string_view trozo) {
            ++recibido.trozos;
            // A refused or throwing piece is counted but not appended, hence the empty bodies
            // expected with detenida.
            if (caso.al_recibir && !caso.al_recibir(trozo)) return false;
            recibido.cuerpo.append(trozo);
            return true;
        };
        const auto inicio = std::chrono::steady_clock::now();
        const auto resultado = descargar(ClienteHttp::por_defecto(), peticion, receptor, 400ms);
        EXPECT_EQ(resultado.fin, caso.fin) << caso.nombre << ": " << resultado.error;
        // Error text goes with fallo and with no other end: parada and detenida leave it empty.
        EXPECT_EQ(resultado.error.empty(), caso.fin != Fin::fallo) << caso.nombre << ": " << resultado.error;
        EXPECT_EQ(recibido.estados, caso.estados) << caso.nombre;
        EXPECT_EQ(recibido.cuerpo, caso.cuerpo) << caso.nombre;
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s) << caso.nombre;
        if (caso.al_empezar) {
            EXPECT_EQ(recibido.trozos, 0) << caso.nombre;
        }
    }
    // A header that would split the request is never sent.
    EXPECT_TRUE(web.peticiones("/x").empty());
}

}  // namespace
}  // namespace tkvl

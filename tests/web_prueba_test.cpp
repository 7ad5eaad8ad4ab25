// The fake web site itself: what other tests and the demo rely on.
#include "soporte/web_prueba.hpp"

#include "base/http.hpp"
#include "nucleo/comun.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;

// Sends one request and returns any HTTP answer, 4xx included, for the test to judge. Only a
// request that got no answer throws, which fails the test with the client's error text.
RespuestaHttp pedir(const prueba::WebPrueba& web, std::string ruta, std::string metodo = "GET",
                    std::vector<std::string> cabeceras = {}, std::optional<std::string> cuerpo = std::nullopt) {
    PeticionHttp peticion;
    peticion.metodo = std::move(metodo);
    peticion.url = web.base() + ruta;
    peticion.cabeceras = std::move(cabeceras);
    peticion.cuerpo = std::move(cuerpo);
    peticion.limite = 5s;
    auto resultado = ClienteHttp::por_defecto().enviar(peticion);
    if (!resultado) throw std::runtime_error(resultado.error);
    return *resultado.respuesta;
}

TEST(WebPrueba, LasMuestrasLlevanLaBaseYTiemposRelativosAlArranque) {
    // Taken before the site starts, so the opening, nine days after that start, cannot fall below
    // the lower bound. The upper one leaves a minute for a slow machine.
    const auto antes = static_cast<std::int64_t>(ahora_ms());
    prueba::WebPrueba web;
    const Json launcher = *leer_json(pedir(web, "/api/launcher").cuerpo);
    EXPECT_EQ(launcher["web"], web.base());
    EXPECT_TRUE(launcher["fondos"][0]["url"].get<std::string>().starts_with(web.base() + "/fotos/"));
    const auto apertura = launcher["apertura"].get<std::int64_t>();
    EXPECT_GE(apertura, antes + 9 * 86'400'000LL);
    EXPECT_LT(apertura, antes + 9 * 86'400'000LL + 60'000);
    // The same moment on every request: a news date does not move.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ((*leer_json(pedir(web, "/api/launcher").cuerpo))["apertura"], launcher["apertura"]);
    EXPECT_EQ(*leer_json(pedir(web, "/api/novedades").cuerpo), *leer_json(pedir(web, "/api/novedades").cuerpo));
    // Every picture the sample names is served.
    for (const auto& fondo : launcher["fondos"]) {
        // The sample holds full addresses; cutting off the base leaves the path that pedir
        // expects.
        const auto ruta = fondo["url"].get<std::string>().substr(web.base().size());
        EXPECT_EQ(pedir(web, ruta).estado, 200) << ruta;
    }
}

TEST(WebPrueba, ElAreaDelJugadorPideToken) {
    prueba::WebPrueba web;
    EXPECT_EQ(pedir(web, "/api/launcher/yo").estado, 401);
    const auto con_token = pedir(web, "/api/launcher/yo", "GET", {"Authorization: Bearer abc"});
    EXPECT_EQ(con_token.estado, 200);
    EXPECT_EQ((*leer_json(con_token.cuerpo))["usuario"]["nombre"], "Lucía Ferrer");
}

TEST(WebPrueba, CanjearYEntrarComoTrasDiscord) {
    prueba::WebPrueba web;
    const auto canjear = [&](const std::string& cuerpo) {
        return pedir(web, "/api/launcher/canjear", "POST", {"Content-Type: application/json"}, cuerpo);
    };
    // The sign-in page sends the browser straight back to the launcher's listener with
    // a fresh code, which is exchanged once.
    prueba::WebPrueba escucha;
    // A second fake site plays the launcher's listener, on its own port. Once this call returns,
    // the trip back to /vuelta must already be among its recorded requests.
    pedir(web, "/auth/launcher?puerto=" + std::to_string(escucha.puerto()) + "&estado=ab12&modo=codigo");
    const auto vueltas = escucha.peticiones("/vuelta");
    ASSERT_EQ(vueltas.size(), 1u);
    // Stops the test here if the prefix is missing, because the next line cuts it off by length to
    // get the code.
    ASSERT_TRUE(vueltas[0].consulta.starts_with("estado=ab12&codigo=")) << vueltas[0].consulta;
    const std::string codigo = vueltas[0].consulta.substr(std::string("estado=ab12&codigo=").size());
    EXPECT_EQ(codigo.size(), 64u);
    EXPECT_EQ(web.peticiones("/auth/launcher").at(0).consulta,
              "puerto=" + std::to_string(escucha.puerto()) + "&estado=ab12&modo=codigo");

    const auto canje = canjear(json_compacto(Json{{"codigo", codigo}}));
    EXPECT_EQ(canje.estado, 200);
    // The session is derived from the code, so the expected value can be worked out without asking
    // the site.
    EXPECT_EQ(*leer_json(canje.cuerpo), (Json{{"sesion", prueba::sesion_de_prueba(codigo)}}));
    EXPECT_EQ(canjear(json_compacto(Json{{"codigo", codigo}})).estado, 400) << "a code counts once";
    EXPECT_EQ(canjear(R"({"codigo":"xyz"})").estado, 400) << "a code never handed out";
    EXPECT_EQ(canjear("{}").estado, 400);
    // A code issued directly, without going through the sign-in page, is exchanged just the same.
    EXPECT_EQ(canjear(json_compacto(Json{{"codigo", web.emitir_codigo()}})).estado, 200);
}

TEST(WebPrueba, SoloSirveArchivosDeSusCarpetas) {
    prueba::WebPrueba web;
    EXPECT_EQ(pedir(web, "/fotos/avatar.svg").estado, 200);
    // The encoded slash would decode to a path that climbs out of the pictures folder, to the
    // sample file; the answer must be 404.
    EXPECT_EQ(pedir(web, "/fotos/..%2Flauncher.json").estado, 404);
    EXPECT_EQ(pedir(web, "/fotos/.oculto").estado, 404);
    EXPECT_EQ(pedir(web, "/descargas/nada.yml").estado, 404);
}

TEST(WebPrueba, RespuestasFijasRetrasoYReinicio) {
    prueba::WebPrueba web;
    web.responder_texto("/api/estado", 200, "<p>hola</p>");
    web.retrasar("/api/estado", 300ms);
    const auto inicio = std::chrono::steady_clock::now();
    const auto fija = pedir(web, "/api/estado");
    // The delay is measured around the whole request, so it can only be longer than 300 ms, never
    // shorter.
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 300ms);
    EXPECT_EQ(fija.cuerpo, "<p>hola</p>");
    web.reiniciar();
    // Has to come before the next request, which would be recorded in turn. That request then
    // shows that the fixed answer is gone as well.
    EXPECT_TRUE(web.peticiones().empty());
    EXPECT_EQ((*leer_json(pedir(web, "/api/estado").cuerpo))["situacion"], "en-linea");
}

TEST(WebPrueba, UnaMuestraCambiadaSeLeeEnCadaPeticionHastaElReinicio) {
    prueba::WebPrueba web;
    const prueba::CarpetaTemporal cambios;
    web.cambiar_muestras_con(cambios.ruta());
    // Asks the site again on each call, so every use below sees the sample as it is at that
    // moment.
    const auto aviso = [&] { return (*leer_json(pedir(web, "/api/launcher").cuerpo))["aviso"]; };
    // Read while the folder is still empty, so this is the built-in text to compare with after the
    // reset.
    const auto original = aviso();
    // The {base} mark is filled in for replaced samples too, as the next check shows.
    prueba::escribir_archivo(cambios.ruta() / "launcher.json", R"({"aviso": "Reinicio en {base} ahora"})");
    EXPECT_EQ(aviso(), "Reinicio en " + web.base() + " ahora");
    prueba::escribir_archivo(cambios.ruta() / "launcher.json", R"({"aviso": "Otro"})");
    EXPECT_EQ(aviso(), "Otro");
    // Only the changed file: the other samples stay.
    EXPECT_EQ((*leer_json(pedir(web, "/api/estado").cuerpo))["situacion"], "en-linea");
    // The changed file is still on disk; it is the reset that makes the site stop using the
    // folder.
    web.reiniciar();
    EXPECT_EQ(aviso(), original);
}

TEST(WebPrueba, CerrarloConPeticionesColgadasNoSeQuedaEsperando) {
    auto web = std::make_unique<prueba::WebPrueba>();
    web->colgar_todo();
    // The address is copied into the thread because the site is destroyed while the request is
    // still pending.
    std::thread cliente([base = web->base()] {
        PeticionHttp peticion;
        peticion.url = base + "/api/estado";
        peticion.limite = 10s;
        (void)ClienteHttp::por_defecto().enviar(peticion);
    });
    // Without this wait the site could close before the request arrived, and nothing would be
    // hanging.
    ASSERT_TRUE(web->esperar("/api/estado", 1, 5s));
    const auto inicio = std::chrono::steady_clock::now();
    web.reset();
    // The bound is well under the client's own 10 s limit, so closing cannot pass by simply
    // waiting for the client to give up.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
    cliente.join();
}

}  // namespace
}  // namespace tkvl

#include "compartido/api.hpp"

#include "base/tareas.hpp"
#include "nucleo/comun.hpp"
#include "soporte/proceso_nuevo.hpp"
#include "soporte/web_prueba.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

template <class T>
T esperar(asio::awaitable<T> tarea) {
    return asio::co_spawn(pool_trabajo(), std::move(tarea), asio::use_future).get();
}

class PedirApi : public ::testing::Test {
protected:
    void SetUp() override { web.reiniciar(); }
    prueba::WebPrueba& web = prueba::web_prueba();
};

TEST_F(PedirApi, LaRutaVaPegadaALaBaseConElTokenYElCuerpo) {
    const auto respuesta = esperar(pedir_api(true, "/api/launcher/reporte", "sesion-de-prueba-123456789",
                                             Json{{"titulo", "Se cierra"}, {"texto", "ñ"}}, 5s));
    ASSERT_TRUE(respuesta);
    EXPECT_EQ(respuesta->estado, 200);
    EXPECT_EQ(respuesta->cuerpo, (Json{{"ok", true}, {"id", 1000}}));

    const auto vistas = web.peticiones();
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].metodo, "POST");
    EXPECT_EQ(vistas[0].ruta, "/api/launcher/reporte");
    EXPECT_EQ(vistas[0].cabecera("Authorization"), "Bearer sesion-de-prueba-123456789");
    EXPECT_EQ(vistas[0].cabecera("Content-Type"), "application/json");
    EXPECT_EQ(vistas[0].cabecera("User-Agent"), "ToravelKelvane-Launcher/0.0.0");
    EXPECT_EQ(vistas[0].cuerpo, R"({"titulo":"Se cierra","texto":"ñ"})");
}

TEST_F(PedirApi, SinTokenNiCuerpoNoLlevaEsasCabeceras) {
    const auto respuesta = esperar(pedir_api(false, "/api//estado", std::nullopt, std::nullopt, 5s));
    ASSERT_TRUE(respuesta);
    const auto vistas = web.peticiones();
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].metodo, "GET");
    EXPECT_EQ(vistas[0].ruta, "/api//estado");  // nothing added or removed
    EXPECT_FALSE(vistas[0].cabecera("Authorization"));
    EXPECT_FALSE(vistas[0].cabecera("Content-Type"));
}

TEST_F(PedirApi, UnaUrlQueNoSeEntiendeEsFalloDeTransporte) {
    // No "/" is inserted: base + "api/estado" is "http://127.0.0.1:<port>api/estado".
    EXPECT_FALSE(esperar(pedir_api(false, "api/estado", std::nullopt, std::nullopt, 5s)));
    EXPECT_TRUE(web.peticiones().empty());
}

TEST_F(PedirApi, UnTokenConSaltoDeLineaNoEscribeCabeceras) {
    EXPECT_FALSE(esperar(pedir_api(false, "/api/launcher/yo", "token-de-prueba-1234\r\nX-Otra: 1", std::nullopt, 5s)));
    EXPECT_TRUE(web.peticiones().empty());
}

TEST_F(PedirApi, ElEstadoNoSeInterpretaYNoHayReintentos) {
    web.responder("/api/estado", 500, Json{{"error", "caído"}});
    const auto respuesta = esperar(pedir_api(false, "/api/estado", std::nullopt, std::nullopt, 5s));
    ASSERT_TRUE(respuesta);
    EXPECT_EQ(respuesta->estado, 500);
    EXPECT_EQ(respuesta->cuerpo, (Json{{"error", "caído"}}));
    EXPECT_EQ(web.peticiones("/api/estado").size(), 1u);
    EXPECT_TRUE(esperar(pedir_parte("/api/estado")).is_null());
}

TEST_F(PedirApi, UnCuerpoQueNoEsJsonLlegaComoNulo) {
    struct Caso {
        const char* nombre;
        std::string cuerpo;
        std::string tipo;
    };
    for (const auto& caso : std::vector<Caso>{{"html", "<!doctype html><p>Mantenimiento</p>", "text/html"},
                                              {"vacío", "", "application/json"},
                                              {"json cortado", R"({"situacion": "en-)", "application/json"}}) {
        web.responder_texto("/api/estado", 200, caso.cuerpo, caso.tipo);
        const auto respuesta = esperar(pedir_api(false, "/api/estado", std::nullopt, std::nullopt, 5s));
        ASSERT_TRUE(respuesta) << caso.nombre;
        EXPECT_EQ(respuesta->estado, 200) << caso.nombre;
        EXPECT_TRUE(respuesta->cuerpo.is_null()) << caso.nombre;
        EXPECT_TRUE(esperar(pedir_parte("/api/estado")).is_null()) << caso.nombre;
    }
}

TEST_F(PedirApi, PedirParteDaElCuerpoDeUn200) {
    const Json estado = esperar(pedir_parte("/api/estado"));
    EXPECT_EQ(estado["situacion"], "en-linea");
    EXPECT_EQ(estado["tramos"], web.muestra("estado.json")["tramos"]);
}

TEST_F(PedirApi, UnServidorQueNoContestaEsFalloDeTransporteAlAgotarseElTiempo) {
    web.colgar("/api/estado");
    const auto inicio = Reloj::now();
    EXPECT_FALSE(esperar(pedir_api(false, "/api/estado", std::nullopt, std::nullopt, 400ms)));
    const auto pasado = Reloj::now() - inicio;
    EXPECT_GE(pasado, 390ms);  // libcurl's timers run to the millisecond
    EXPECT_LT(pasado, 3s);
}

TEST_F(PedirApi, UnFalloTrasLaCabeceraDaElEstadoConCuerpoNulo) {
    prueba::RespuestaPrueba cortada{503, R"({"error": "mucho texto que no llega entero"})"};
    cortada.cortar_cuerpo = true;
    web.responder("/api/estado", cortada);
    const auto respuesta = esperar(pedir_api(false, "/api/estado", std::nullopt, std::nullopt, 400ms));
    ASSERT_TRUE(respuesta);
    EXPECT_EQ(respuesta->estado, 503);
    EXPECT_TRUE(respuesta->cuerpo.is_null());
}

TEST_F(PedirApi, PedirParteSeRindeALosOchoSegundos) {
    web.colgar("/api/novedades");
    const auto inicio = Reloj::now();
    EXPECT_TRUE(esperar(pedir_parte("/api/novedades")).is_null());
    const auto pasado = Reloj::now() - inicio;
    EXPECT_GE(pasado, 7990ms);
    EXPECT_LT(pasado, 10s);
    EXPECT_EQ(web.peticiones("/api/novedades").size(), 1u);
}

TEST_F(PedirApi, VariosIntercambiosALaVezNoSeEsperanEntreSi) {
    web.retrasar("/api/estado", 500ms);
    std::vector<std::future<Json>> lecturas;
    const auto inicio = Reloj::now();
    for (int i = 0; i < 4; ++i) lecturas.push_back(asio::co_spawn(pool_trabajo(), pedir_parte("/api/estado"), asio::use_future));
    for (auto& lectura : lecturas) EXPECT_EQ(lectura.get()["situacion"], "en-linea");
    EXPECT_LT(Reloj::now() - inicio, 1500ms);  // one after another: 2 s
    EXPECT_EQ(web.peticiones("/api/estado").size(), 4u);
}

TEST_F(PedirApi, AbandonarLaTareaCortaLaTransferencia) {
    using namespace asio::experimental::awaitable_operators;
    web.colgar("/api/launcher/yo");
    auto carrera = []() -> asio::awaitable<bool> {
        asio::steady_timer reloj(co_await asio::this_coro::executor, 200ms);
        auto ganador = co_await (pedir_api(false, "/api/launcher/yo", "sesion-de-prueba-123456789", std::nullopt, 30s) ||
                                 reloj.async_wait(asio::use_awaitable));
        co_return ganador.index() == 1;
    };
    const auto inicio = Reloj::now();
    EXPECT_TRUE(esperar(carrera()));
    // Without the cancellation reaching libcurl this would last the 30 s.
    EXPECT_LT(Reloj::now() - inicio, 3s);
    EXPECT_EQ(web.peticiones("/api/launcher/yo").size(), 1u);
}

struct CasoDireccion {
    const char* nombre;
    std::string texto;
    bool valida;
};

TEST(DireccionValida, Tabla) {
    const std::vector<CasoDireccion> casos = {
        {"host y puerto", "toravelkelvane.es:30120", true},
        {"en mayúsculas", "TORAVELKELVANE.ES:30120", true},
        {"guiones y dígitos", "play-1.example.net:30120", true},
        {"ip", "127.0.0.1:30120", true},
        {"puerto de dos ceros", "host:00", true},
        {"puerto de cinco nueves", "host:99999", true},
        {"puerto de un dígito", "toravelkelvane.es:3", false},
        {"puerto de seis dígitos", "toravelkelvane.es:301200", false},
        {"sin puerto", "toravelkelvane.es", false},
        {"sin host", ":30120", false},
        {"blanco al final", "toravelkelvane.es:30120 ", false},
        {"blanco al principio", " toravelkelvane.es:30120", false},
        {"salto de línea al final", "toravelkelvane.es:30120\n", false},
        {"con esquema", "fivem://toravelkelvane.es:30120", false},
        {"con otro esquema", "https://toravelkelvane.es:30120", false},
        {"barra baja en el host", "toravel_kelvane.es:30120", false},
        {"letra fuera de ASCII", "toravelkelvañe.es:30120", false},
        {"signo Kelvin que se pliega a k", "toravel\u212Aelvane.es:30120", false},
        {"s larga que se pliega a s", "toravelkelvane.e\u017F:30120", false},
        {"enlace de unión", "cfx.re/join/ab12cd", true},
        {"enlace de unión en mayúsculas", "CFX.RE/JOIN/AB12CD", true},
        {"enlace de unión mezclado", "Cfx.Re/Join/aB12Cd", true},
        {"enlace de unión sin código", "cfx.re/join/", false},
        {"enlace de unión con barra final", "cfx.re/join/ab12cd/", false},
        {"enlace de unión con esquema", "https://cfx.re/join/ab12cd", false},
        {"otro host de unión", "cfxxre/join/ab12cd", false},
        {"vacío", "", false},
    };
    for (const auto& caso : casos) EXPECT_EQ(direccion_valida(caso.texto), caso.valida) << caso.nombre;
}

TEST(DireccionValida, DesdeVariosHilosALaVez) {
    std::vector<std::thread> hilos;
    std::atomic<int> aciertos{0};
    for (int i = 0; i < 8; ++i)
        hilos.emplace_back([&] {
            if (direccion_valida("toravelkelvane.es:30120") && !direccion_valida("x")) ++aciertos;
        });
    for (auto& hilo : hilos) hilo.join();
    EXPECT_EQ(aciertos.load(), 8);
}

TEST(EstadoDatos, AntesDeRefrescarNoHayCacheYLaConexionEsLaDeLaConfiguracion) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        EXPECT_FALSE(clonar_cache_web().has_value());
        EXPECT_EQ(clonar_conexion(), config_texto("conexion"));
        EXPECT_EQ(clonar_conexion(), "toravelkelvane.es:30120");
        auto estado = bloquear_estado_datos();
        EXPECT_FALSE(estado->cuenta.has_value());
        EXPECT_FALSE(estado->ultimo_estado.has_value());
        EXPECT_TRUE(estado->enlaces.empty());
    });
}

TEST(EstadoDatos, LasCopiasNoCompartenNadaConElEstado) {
    {
        auto estado = bloquear_estado_datos();
        estado->cache = CacheWeb{Json{{"a", 1}}, Json{{"online", true}}, Json::array({1, 2}), 42};
    }
    auto copia = clonar_cache_web();
    ASSERT_TRUE(copia);
    copia->launcher["a"] = 2;
    copia->novedades.push_back(3);
    const auto otra = clonar_cache_web();
    EXPECT_EQ(otra->launcher, (Json{{"a", 1}}));
    EXPECT_EQ(otra->novedades, Json::array({1, 2}));
    EXPECT_EQ(otra->t, 42);
}

TEST(EstadoDatos, UnFalloConElCerrojoTomadoNoLoDejaInservible) {
    try {
        auto estado = bloquear_estado_datos();
        estado->conexion = "otra.example:30120";
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(clonar_conexion(), "otra.example:30120");
}

}  // namespace
}  // namespace tkvl

/*
 * Checks a problem report from the form's data to the request the web receives and the reply the
 * page gets back. The fixture logs in, the tests put logs and crash dumps in a temporary FiveM
 * folder, and a local test web records requests and answers as told. Reports mostly go through
 * enviar, and cuerpos reads back the JSON that was sent. Two more tests cover the computer summary
 * and the system data behind it. Session and account are shared state, which a 401 reply clears.
 */
#include "cuenta/reporte.hpp"

#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/fivem.hpp"
#include "compartido/sesion.hpp"
#include "interfaz/comandos.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/procesos.hpp"
#include "soporte/descomprimir.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using prueba::escribir_archivo;
namespace fs = std::filesystem;

const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
const std::string enie = "\xC3\xB1";           // U+00F1: one unit

TEST(ResumenEquipo, CadaParteYSusValoresPorDefecto) {
    // This part depends on the build and on how the program is installed, so it is worked out at
    // run time and the table holds just the rest.
    const std::string launcher = "Launcher " + version() + (instalado() ? "" : " portable");
    const std::uint64_t gib = 1ull << 30;
    // The blanks and the tab around the processor's name are there to be trimmed.
    const plataforma::DatosEquipo completo{"Linux 6.1.0-13-amd64", 16 * gib, "  Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz \t"};
    struct Caso {
        const char* nombre;
        plataforma::DatosEquipo equipo;
        bool fivem;
        std::vector<std::string> etiquetas;
        std::string resto;  // after the launcher part
    };
    // Copies the complete data and changes one field, so a case shows the effect of that field
    // alone.
    const auto con = [&](auto cambio) {
        auto equipo = completo;
        cambio(equipo);
        return equipo;
    };
    // A missing system or memory falls back to "Windows 10.0." or 0 GB, while a missing or blank
    // processor drops its part together with the separator. Memory is rounded to whole GiB with
    // the half going up: 15.5 GiB gives 16, and one byte less gives 15.
    const std::vector<Caso> casos = {
        {"todo", completo, true, {"log CitizenFX.log", "crash a.dmp"},
         "Linux 6.1.0-13-amd64 · 16 GB de RAM · Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz · FiveM instalado · "
         "adjunta log CitizenFX.log, crash a.dmp"},
        {"sin sistema", con([](auto& e) { e.sistema.reset(); }), false, {},
         "Windows 10.0. · 16 GB de RAM · Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz · sin FiveM · sin adjuntos"},
        {"sin memoria", con([](auto& e) { e.memoria.reset(); }), false, {"log x.log"},
         "Linux 6.1.0-13-amd64 · 0 GB de RAM · Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz · sin FiveM · adjunta log x.log"},
        {"media GiB sube", con([&](auto& e) { e.memoria = 15 * gib + gib / 2; }), false, {},
         "Linux 6.1.0-13-amd64 · 16 GB de RAM · Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz · sin FiveM · sin adjuntos"},
        {"por debajo de la media baja", con([&](auto& e) { e.memoria = 15 * gib + gib / 2 - 1; }), false, {},
         "Linux 6.1.0-13-amd64 · 15 GB de RAM · Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz · sin FiveM · sin adjuntos"},
        {"procesador en blanco", con([](auto& e) { e.procesador = " \t "; }), true, {},
         "Linux 6.1.0-13-amd64 · 16 GB de RAM · FiveM instalado · sin adjuntos"},
        {"sin procesador", con([](auto& e) { e.procesador.reset(); }), true, {},
         "Linux 6.1.0-13-amd64 · 16 GB de RAM · FiveM instalado · sin adjuntos"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(resumen_equipo(caso.equipo, caso.fivem, caso.etiquetas), launcher + " · " + caso.resto) << caso.nombre;
}

TEST(DatosEquipo, LosDeEsteSistema) {
    const auto equipo = plataforma::datos_equipo();
    plataforma::OrdenProceso uname;
    uname.programa = "uname";
    uname.argumentos = {"-r"};
    uname.capturar_salida = true;
    // uname ends its output with a line break, which the system data must not contain.
    auto release = plataforma::ejecutar(uname)->salida;
    while (!release.empty() && release.back() == '\n') release.pop_back();
    ASSERT_FALSE(release.empty());
    EXPECT_EQ(equipo.sistema, "Linux " + release);

    std::ifstream meminfo("/proc/meminfo");
    std::string clave;
    std::uint64_t kib = 0;
    // The first line of meminfo is the label, the amount in KiB and its unit, so two reads are
    // enough; the label is checked below.
    meminfo >> clave >> kib;
    ASSERT_EQ(clave, "MemTotal:");
    ASSERT_TRUE(equipo.memoria);
    // Compared in bytes with a margin of 1 MiB.
    EXPECT_NEAR(static_cast<double>(*equipo.memoria), static_cast<double>(kib) * 1024, 1024 * 1024);

    std::ifstream cpuinfo("/proc/cpuinfo");
    const std::string texto((std::istreambuf_iterator<char>(cpuinfo)), std::istreambuf_iterator<char>());
    // Some architectures have no "model name" line, and then the processor has to be missing
    // rather than empty.
    if (texto.find("model name") == std::string::npos) EXPECT_FALSE(equipo.procesador);
    else {
        ASSERT_TRUE(equipo.procesador);
        // The name must appear in the file exactly as it was returned.
        EXPECT_NE(texto.find(*equipo.procesador), std::string::npos);
        EXPECT_NE(equipo.procesador->find_first_not_of(' '), std::string::npos);
    }
}

class ReporteTest : public ::testing::Test {
protected:
    // The reset comes first and the session after it, so the tests start logged in with the token
    // the test web knows.
    void SetUp() override {
        prueba::reiniciar_estado_datos();
        guardar_sesion(prueba::token_prueba);
    }
    fs::path app() const { return entorno.localappdata() / "FiveM" / "FiveM.app"; }
    // Runs the report to its end and returns the reply the page would get. The limit is generous
    // by default, so that just the test of a web that hangs runs into it.
    static Json enviar(Json datos, std::chrono::milliseconds limite = 60s) {
        return prueba::ejecutar(enviar_reporte(std::move(datos), limite));
    }
    // A key in extra replaces the one of the same name and the rest stay: with a titulo of 1234
    // the text is still good, so a refusal can come from the title alone.
    static Json valido(Json extra = Json::object()) {
        Json datos{{"titulo", "No carga el mapa"}, {"texto", "Se queda en negro al entrar."}};
        datos.update(extra);
        return datos;
    }
    // A body that is not JSON is kept as a text in its place, so the number of requests sent stays
    // right.
    std::vector<Json> cuerpos() const {
        std::vector<Json> lista;
        for (const auto& peticion : web.peticiones("/api/launcher/reporte"))
            lista.push_back(leer_json(peticion.cuerpo).value_or(Json("no es JSON")));
        return lista;
    }

    prueba::EntornoPrueba entorno;
    prueba::WebPrueba& web = prueba::web_en_marcha();
};

TEST_F(ReporteTest, LasComprobacionesAntesDeMandarNada) {
    // The title is checked before the text. Data that is not an object, or an empty one, therefore
    // gets the title's message.
    const std::string titulo = "Ponle un título que explique el fallo.";
    const std::string texto = "Cuenta un poco más qué ha pasado.";
    struct Caso {
        const char* nombre;
        Json datos;
        std::string error;
    };
    // Lengths count UTF-16 units after trimming, at least 4 for the title and 10 for the text. "
    // corto   " is 10 units long but 5 once trimmed, so it is refused. Seven letters and an emoji
    // are 7 + 2 = 9 and fail; eight letters make 10 and pass. Two emoji are 4 units, enough for a
    // title. The ideographic space U+3000 is trimmed like a blank.
    const std::vector<Caso> casos = {
        {"datos es un texto", "hola", titulo},
        {"objeto vacío", Json::object(), titulo},
        {"título de tres letras con blancos", valido({{"titulo", " \t abc \u3000"}}), titulo},
        {"título que no es texto", valido({{"titulo", 1234}}), titulo},
        {"texto corto", valido({{"texto", "  corto   "}}), texto},
        {"texto que no es texto", valido({{"texto", Json::array({"una", "lista", "larga"})}}), texto},
        {"texto de nueve unidades", valido({{"texto", "abcdefg" + emoji}}), texto},
        {"texto de diez unidades", valido({{"texto", "abcdefgh" + emoji}}), ""},
        {"título de dos emoji", valido({{"titulo", " " + emoji + emoji + " "}}), ""},
    };
    for (const auto& caso : casos) {
        const auto respuesta = enviar(caso.datos);
        // An empty error in the table marks a report that has to be accepted.
        if (caso.error.empty()) EXPECT_EQ(respuesta["ok"], true) << caso.nombre;
        else EXPECT_EQ(respuesta, (Json{{"ok", false}, {"error", caso.error}})) << caso.nombre;
    }
    // Only the two accepted went out.
    const auto enviados = cuerpos();
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_EQ(enviados[0]["texto"], "abcdefgh" + emoji);
    // The blanks around the title are gone in what was sent.
    EXPECT_EQ(enviados[1]["titulo"], emoji + emoji);
    guardar_sesion(std::nullopt);
    EXPECT_EQ(enviar(valido()), (Json{{"ok", false}, {"error", "Entra con Discord para mandar reportes."}}));
    // The session is checked before the data: with a bad value the reply is still the one about
    // logging in.
    EXPECT_EQ(enviar("hola"), (Json{{"ok", false}, {"error", "Entra con Discord para mandar reportes."}}));
}

TEST_F(ReporteTest, UnReporteCompletoConSusAdjuntos) {
    // Larger than the 2,097,152 bytes of a log that are sent, so the cut is put to the test.
    const std::string log(3'000'000, 'L');
    escribir_archivo(app() / "logs" / "CitizenFX_log_1.log", log);
    escribir_archivo(app() / "crashes" / "fallo.dmp", "volcado de prueba");
    // The blanks at both ends are trimmed, but the empty line in the middle has to survive.
    const std::string texto = "  Al entrar se cierra solo.\n\nPasos: conectar y esperar.  ";

    // Goes through the dispatcher as the page's call does, with the form under "datos". The mark
    // for the crash is the number 1, which counts as true.
    prueba::LlamadaPrueba llamada("reporte", Json{{"datos", valido({{"texto", texto}, {"log", true}, {"crash", 1}})}});
    ASSERT_TRUE(despachar_comando(llamada.llamada()));
    ASSERT_TRUE(llamada.esperar());
    EXPECT_EQ(llamada.valor(),
              (Json{{"ok", true}, {"id", 1000}, {"adjuntos", {"log CitizenFX_log_1.log", "crash fallo.dmp"}}}));

    const auto peticiones = web.peticiones("/api/launcher/reporte");
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_EQ(peticiones[0].metodo, "POST");
    EXPECT_EQ(peticiones[0].cabecera("Authorization"), "Bearer " + prueba::token_prueba);
    const auto cuerpo = leer_json(peticiones[0].cuerpo);
    ASSERT_TRUE(cuerpo);
    std::vector<std::string> claves;
    for (const auto& [clave, valor] : cuerpo->items()) claves.push_back(clave);
    // The order counts as well: it is the order of insertion, not the alphabetical one, which
    // would begin with "archivos".
    EXPECT_EQ(claves, (std::vector<std::string>{"titulo", "texto", "equipo", "archivos"}));
    EXPECT_EQ((*cuerpo)["titulo"], "No carga el mapa");
    EXPECT_EQ((*cuerpo)["texto"], "Al entrar se cierra solo.\n\nPasos: conectar y esperar.");
    // The summary names the attachments with the labels of the reply, without the .gz that the
    // sent files carry.
    EXPECT_EQ((*cuerpo)["equipo"], resumen_equipo(plataforma::datos_equipo(), fivem_instalado(),
                                                  {"log CitizenFX_log_1.log", "crash fallo.dmp"}));
    const auto& archivos = (*cuerpo)["archivos"];
    ASSERT_EQ(archivos.size(), 2u);
    EXPECT_EQ(archivos[0]["nombre"], "CitizenFX_log_1.log.gz");
    // Attachments are compressed with gzip and then written as base64, so both are undone here. Of
    // the 3,000,000 bytes of the log, 2,097,152 are left.
    EXPECT_EQ(prueba::descomprimir_gzip(prueba::desde_base64(archivos[0]["datos"].get<std::string>()).value()),
              log.substr(log.size() - 2'097'152));
    EXPECT_EQ(archivos[1]["nombre"], "fallo.dmp.gz");
    EXPECT_EQ(prueba::descomprimir_gzip(prueba::desde_base64(archivos[1]["datos"].get<std::string>()).value()),
              "volcado de prueba");
}

TEST_F(ReporteTest, LosAdjuntosSegunLasMarcas) {
    escribir_archivo(app() / "logs" / "CitizenFX.log", "log");
    escribir_archivo(app() / "crashes" / "a.dmp", "dmp");
    struct Caso {
        const char* nombre;
        Json log, crash;
        std::vector<std::string> adjuntos;
    };
    // The marks follow JavaScript's idea of true: a non-empty text, 1, and even an empty object or
    // list attach the file, while 0, 0.0, an empty text, null and false do not.
    const std::vector<Caso> casos = {
        {"texto no vacío y uno", "sí", 1, {"log CitizenFX.log", "crash a.dmp"}},
        {"cero y texto vacío", 0, "", {}},
        {"nulo y falso", nullptr, false, {}},
        {"objeto y lista vacíos", Json::object(), Json::array(), {"log CitizenFX.log", "crash a.dmp"}},
        {"solo el volcado", 0.0, true, {"crash a.dmp"}},
    };
    for (const auto& caso : casos) {
        // Forgets the requests of the case before, so the count of one below refers to this
        // report.
        web.reiniciar();
        const auto respuesta = enviar(valido({{"log", caso.log}, {"crash", caso.crash}}));
        EXPECT_EQ(respuesta["adjuntos"], Json(caso.adjuntos)) << caso.nombre;
        ASSERT_EQ(cuerpos().size(), 1u);
        EXPECT_EQ(cuerpos()[0]["archivos"].size(), caso.adjuntos.size()) << caso.nombre;
    }
    // Without a FiveM folder the report still goes, with nothing attached.
    fs::remove_all(app());
    web.reiniciar();
    EXPECT_EQ(enviar(valido({{"log", true}, {"crash", true}}))["ok"], true);
    const auto cuerpo = cuerpos().at(0);
    EXPECT_EQ(cuerpo["archivos"], Json::array());
    EXPECT_TRUE(cuerpo["equipo"].get<std::string>().ends_with(" · sin FiveM · sin adjuntos"));
}

TEST_F(ReporteTest, TextosRarosSeCortanPorUnidadesYVanComoJsonValido) {
    const std::string mil = std::string(2'899, 'a') + emoji + "zzz";  // the emoji would take units 2,900 and 2,901
    struct Caso {
        const char* nombre;
        std::string titulo, texto;
        std::string titulo_enviado, texto_enviado;
    };
    // The title is cut at 100 UTF-16 units and the text at 2,900, without splitting a pair. After
    // 2,899 letters an emoji would need two units where one is left, so it is dropped whole. In
    // the NUL case the title adds up to 3 + 2 + 60 + 2 + 33 = 100, which leaves 33 of the 40 final
    // letters. A NUL is an ordinary character and ends nothing.
    const std::vector<Caso> casos = {
        {"3000 letras", "Título", std::string(3'000, 'x'), "Título", std::string(2'900, 'x')},
        {"suplementario en el borde", "Título", mil, "Título", std::string(2'899, 'a')},
        {"un mega", std::string(1'000'000, 'T'), std::string(1'000'000, enie[0]) , std::string(100, 'T'), ""},
        {"NUL y fuera del plano básico", "a\0b"s + emoji + std::string(60, 'c') + emoji + std::string(40, 'd'),
         "texto con \0 dentro y "s + emoji,
         "a\0b"s + emoji + std::string(60, 'c') + emoji + std::string(33, 'd'),
         "texto con \0 dentro y "s + emoji},
    };
    for (const auto& caso : casos) {
        web.reiniciar();
        const auto respuesta = enviar(Json{{"titulo", caso.titulo}, {"texto", caso.texto}});
        // An empty expected text marks the case of a million C3 bytes, whose real expected value
        // is built below.
        if (caso.texto_enviado.empty()) {
            // Bytes that are not UTF-8 cut as single units, sent as U+FFFD.
            EXPECT_EQ(respuesta["ok"], true) << caso.nombre;
            const auto peticion = web.peticiones("/api/launcher/reporte").at(0);
            const auto cuerpo = leer_json(peticion.cuerpo);
            ASSERT_TRUE(cuerpo) << caso.nombre;
            EXPECT_EQ((*cuerpo)["titulo"], caso.titulo_enviado);
            std::string esperado;
            // U+FFFD takes three bytes in UTF-8, so the 2,900 units become 8,700 bytes.
            for (int i = 0; i < 2'900; ++i) esperado += "\xEF\xBF\xBD";
            EXPECT_EQ((*cuerpo)["texto"], esperado);
            continue;
        }
        EXPECT_EQ(respuesta["ok"], true) << caso.nombre;
        const auto enviados = cuerpos();
        ASSERT_EQ(enviados.size(), 1u) << caso.nombre;
        EXPECT_EQ(enviados[0]["titulo"], caso.titulo_enviado) << caso.nombre;
        EXPECT_EQ(enviados[0]["texto"], caso.texto_enviado) << caso.nombre;
    }
}

TEST_F(ReporteTest, UnSustitutoSueltoDeLaPaginaVaComoFffd) {
    // As JSON.stringify writes a title cut inside a pair.
    const auto datos = leer_json(R"({"titulo":"Fallo \ud83d","texto":"Se cierra al entrar \ude00"})");
    // leer_json has to accept half a pair on its own; refusing it here would lose the whole
    // report.
    ASSERT_TRUE(datos);
    EXPECT_EQ(enviar(*datos)["ok"], true);
    const auto enviados = cuerpos();
    ASSERT_EQ(enviados.size(), 1u);
    // Both kinds of loose half are covered: the title ends in the first half of a pair and the
    // text in the second.
    EXPECT_EQ(enviados[0]["titulo"], "Fallo \xEF\xBF\xBD");
    EXPECT_EQ(enviados[0]["texto"], "Se cierra al entrar \xEF\xBF\xBD");
}

TEST_F(ReporteTest, LaRespuestaDeLaWebPorSuCuerpo) {
    const std::string por_defecto = "No se ha podido mandar. Prueba en un rato.";
    struct Caso {
        const char* nombre;
        int estado;
        std::string cuerpo;
        Json respuesta;
        // Whether the reply must log the user out.
        bool sale = false;
    };
    const Json etiquetas = Json::array();
    // The body decides the result, not the status: a 500 whose ok is true is a success. ok is
    // judged as JavaScript would, so 1 and "sí" succeed while 0 and "" fail. The id passes through
    // whatever its type, or as null if it is missing. An error is shown when it is a text, even an
    // empty one; otherwise the default message takes its place. A 401 logs the user out whatever
    // the body says, even with ok true.
    const std::vector<Caso> casos = {
        {"500 con ok e id 7", 500, R"({"ok":true,"id":7})", {{"ok", true}, {"id", 7}, {"adjuntos", etiquetas}}},
        {"sin id", 200, R"({"ok":1})", {{"ok", true}, {"id", nullptr}, {"adjuntos", etiquetas}}},
        {"id de otro tipo", 201, R"({"ok":"sí","id":{"n":"R-1"}})", {{"ok", true}, {"id", {{"n", "R-1"}}}, {"adjuntos", etiquetas}}},
        {"ok falso con error", 200, R"({"ok":false,"error":"Ya has mandado muchos."})", {{"ok", false}, {"error", "Ya has mandado muchos."}}},
        {"error vacío", 422, R"({"ok":0,"error":""})", {{"ok", false}, {"error", ""}}},
        {"error que no es texto", 200, R"({"ok":"","error":5})", {{"ok", false}, {"error", por_defecto}}},
        {"HTML", 200, "<html><body>ok</body></html>", {{"ok", false}, {"error", por_defecto}}},
        {"texto suelto", 200, R"("ok")", {{"ok", false}, {"error", por_defecto}}},
        {"sin cuerpo", 200, "", {{"ok", false}, {"error", por_defecto}}},
        {"401 sin cuerpo", 401, "", {{"ok", false}, {"error", por_defecto}}, true},
        {"401 con cuerpo", 401, R"({"ok":false,"error":"Tu sesión ha caducado."})", {{"ok", false}, {"error", "Tu sesión ha caducado."}}, true},
        {"401 que dice ok", 401, R"({"ok":true,"id":3})", {{"ok", true}, {"id", 3}, {"adjuntos", etiquetas}}, true},
    };
    for (const auto& caso : casos) {
        // A 401 in the case before has cleared the session and the account, so both are put back.
        // Without the session the next report would stop at the message about logging in.
        guardar_sesion(prueba::token_prueba);
        // The locked state is a temporary that ends with this statement, so it is not held while
        // the report is sent.
        bloquear_estado_datos()->cuenta = Json{{"usuario", {{"nombre", "Ana"}}}};
        web.responder("/api/launcher/reporte", prueba::RespuestaPrueba{caso.estado, caso.cuerpo});
        EXPECT_EQ(enviar(valido()), caso.respuesta) << caso.nombre;
        EXPECT_EQ(leer_sesion().has_value(), !caso.sale) << caso.nombre;
        // The account has to go together with the session; one must not outlive the other.
        EXPECT_EQ(clonar_cuenta().has_value(), !caso.sale) << caso.nombre;
    }
}

TEST_F(ReporteTest, SinRespuestaOConUnaSesionQueLaWebNoConoce) {
    web.colgar("/api/launcher/reporte");
    // The short limit ends the wait for a web that does not answer.
    EXPECT_EQ(enviar(valido(), 300ms), (Json{{"ok", false}, {"error", "No hay conexión con la web. Prueba en un rato."}}));
    // No answer says nothing about the session, so the user stays logged in.
    EXPECT_TRUE(leer_sesion());

    // Undoes the hanging set above, so that the web answers again.
    web.reiniciar();
    guardar_sesion("una-sesion-que-la-web-no-dio");
    // The token is not one the test web knows. Its own message reaches the page, and the session
    // is dropped as with any 401.
    EXPECT_EQ(enviar(valido()), (Json{{"ok", false}, {"error", "no autorizado"}}));
    EXPECT_FALSE(leer_sesion());
}

}  // namespace
}  // namespace tkvl

/*
 * Checks the update state and the task and loop that change it: which states allow a new check,
 * what a failed update leaves behind, and how partial reports merge into one record. Whether the
 * launcher counts as installed depends on the folder of the running program, so some tests copy
 * this very executable to a temporary folder and run it there. Two environment variables tell the
 * copy which report to write; it writes JSON and ends, and the parent test compares that. The
 * state lives as long as the process, so tests that need it fresh use a new process.
 */
#include "actualizador/estado.hpp"

#include "base/tareas.hpp"
#include "nucleo/comun.hpp"
#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/publicacion.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;

// How many description requests the hourly loop (run every 100 ms here) makes while
// the record stays in each state for half a second, and how many three quick starts
// make while one slow check runs: {"lista":0,"al-dia":4,...,"seguidas":1}.
Json informe_programacion() {
    fijar_version("2.0.1");
    prueba::WebPrueba web;
    fijar_base_api(web.base());
    const auto pedidas = [&] { return web.peticiones("/descargas/latest.yml").size(); };
    Json informe = Json::object();
    // Three starts while one slow check runs, before the loop can start any.
    web.responder(std::string("/descargas/latest.yml"),
                  prueba::RespuestaPrueba{200, prueba::descripcion("2.0.1", "x"), "text/yaml", 400ms});
    for (int i = 0; i < 3; ++i) iniciar_actualizacion();
    while (comprobacion_en_curso()) std::this_thread::sleep_for(10ms);
    // Read only after the check has ended, and before the reset below, so it covers the three
    // starts alone.
    informe["seguidas"] = pedidas();
    web.reiniciar();
    web.responder_texto("/descargas/latest.yml", 200, prueba::descripcion("2.0.1", "x"), "text/yaml");

    lanzar_tarea(bucle_actualizacion(100ms));
    for (const char* estado : {"lista", "descargando", "buscando", "al-dia", "manual"}) {
        // Each check of this description reports "al-dia"; every other state is kept.
        emitir_actualizacion(Json{{"estado", estado}});
        // Taken after the state is set, so the difference counts just the requests of this half
        // second.
        const auto antes = pedidas();
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(50ms);
            // A check started from "manual" ends in "al-dia"; setting the state again every 50 ms
            // keeps the count tied to the state under test. strcmp is needed because == would
            // compare pointers.
            if (std::strcmp(estado, "al-dia") != 0) emitir_actualizacion(Json{{"estado", estado}});
        }
        informe[estado] = pedidas() - antes;
    }
    return informe;
}

// A copy of this program started with these variables writes its report to the file
// and stops before any test runs: whether it is "installed" depends on where the copy
// lies. It runs as the test environment is set up, when every cell is ready.
class InformeEnCopia : public ::testing::Environment {
public:
    void SetUp() override {
        const char* que = std::getenv("TKVL_PRUEBA_INFORME");
        const char* salida = std::getenv("TKVL_PRUEBA_SALIDA");
        // An ordinary run lacks these variables and goes on to its tests. In a copy they end the
        // program here, which also keeps it from running the tests that start copies.
        if (!que || !salida) return;
        const Json informe =
            std::strcmp(que, "programacion") == 0 ? informe_programacion() : estado_inicial_actualizacion();
        prueba::escribir_archivo(salida, json_compacto(informe));
        // Ends at once, without destructors or exit handlers, although the loop launched for the
        // report may still be running. The 0 is what informe_de_copia takes as success.
        std::_Exit(0);
    }
};
// Exists for its initialiser, which registers the environment before the tests run. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* informe_en_copia = ::testing::AddGlobalTestEnvironment(new InformeEnCopia);

std::string informe_de_copia(bool con_desinstalador, const char* informe = "inicial") {
    const prueba::CarpetaTemporal carpeta;
    const auto copia = carpeta.ruta() / "toravel-kelvane-launcher";
    std::filesystem::copy_file("/proc/self/exe", copia);
    std::filesystem::permissions(copia, std::filesystem::perms::owner_all);
    if (con_desinstalador) prueba::escribir_archivo(carpeta.ruta() / "uninstall.exe", "");
    const auto salida = carpeta.ruta() / "informe.json";
    // The assignments before the command reach the copy alone, not this process. The quotes allow
    // spaces in the folder's path, but a single quote in it would end them early.
    const std::string orden = "TKVL_PRUEBA_INFORME=" + std::string(informe) + " TKVL_PRUEBA_SALIDA='" +
                              salida.string() + "' '" + copia.string() + "' >/dev/null";
    // A failed run shows up as a mismatch in the calling test.
    if (std::system(orden.c_str()) != 0 || !std::filesystem::exists(salida)) return "";
    return prueba::leer_archivo(salida);
}

TEST(EstadoActualizacion, InicialBuscandoInstaladoYManualPortable) {
    EXPECT_EQ(informe_de_copia(true), R"({"estado":"buscando"})");
    EXPECT_EQ(informe_de_copia(false), R"({"estado":"manual"})");
}

TEST(EstadoActualizacion, ElBucleSoloComprobaraDesdeAlDiaOManualYNuncaDosALaVez) {
    const prueba::EntornoPrueba entorno;
    const auto instalada = leer_json(informe_de_copia(true, "programacion"));
    ASSERT_TRUE(instalada);
    // The names must match the keys informe_programacion writes: [] on a const Json does not check
    // for a missing one.
    for (const char* quieto : {"lista", "descargando", "buscando"}) EXPECT_EQ((*instalada)[quieto], 0) << quieto;
    // Half a second at one pass per 100 ms gives about five chances; asking for three leaves room
    // for a slow machine.
    for (const char* activo : {"al-dia", "manual"}) EXPECT_GE((*instalada)[activo], 3) << activo;
    // Of three starts in a row, the second and third find a check running and request nothing.
    EXPECT_EQ((*instalada)["seguidas"], 1);
    // A portable copy never checks.
    const auto portatil = leer_json(informe_de_copia(false, "programacion"));
    ASSERT_TRUE(portatil);
    for (const char* estado : {"lista", "descargando", "buscando", "al-dia", "manual", "seguidas"})
        EXPECT_EQ((*portatil)[estado], 0) << estado;
}

// Adds nothing to the fixture but a suite name of its own.
class TareaTest : public prueba::PruebaActualizacion {};

TEST_F(TareaTest, UnFalloSeAnotaDescartaLoPreparadoBorraLaCarpetaYDejaManual) {
    descargas.publicar("2.0.2", "instalador", clave);
    ASSERT_EQ(buscar(), std::nullopt);
    const auto preparado = carpeta_actualizacion() / prueba::nombre_instalador("2.0.2");
    // A file the update did not put there shows that the whole folder goes, not just the
    // installer.
    prueba::escribir_archivo(carpeta_actualizacion() / "suelto", "x");
    web.responder("/descargas/latest.yml", 404, Json::object());
    prueba::ejecutar(tarea_actualizacion(opciones()));
    EXPECT_NE(log().find("actualización: latest.yml: 404 Not Found\n"), std::string::npos) << log();
    EXPECT_FALSE(std::filesystem::exists(carpeta_actualizacion()));
    EXPECT_FALSE(std::filesystem::exists(preparado));
    // Guards the read of contenido and stays held to the end of the test.
    std::lock_guard bloqueo(instalador_pendiente().cerrojo);
    EXPECT_FALSE(instalador_pendiente().contenido);
    // The version and the 100 come from the successful preparation above; the failure changes only
    // "estado".
    EXPECT_EQ(json_compacto(clonar_actualizacion()), R"({"estado":"manual","version":"2.0.2","porcentaje":100})");
}

// Returns the payloads in the order sent, and checks on the way that events of any name went to
// the main window.
std::vector<std::string> eventos_actualizacion() {
    std::vector<std::string> cargas;
    for (const auto& evento : prueba::app_doble().eventos()) {
        EXPECT_EQ(evento.ventana, "principal");
        if (evento.evento == "actualizacion") cargas.push_back(evento.json);
    }
    return cargas;
}

// {"porcentaje":40} changes one key and keeps the other two. The array and the bare string change
// nothing, yet each still sends the whole record, so the final text appears three times: once for
// "manual" and once for each of them.
TEST(EstadoActualizacion, LosInformesSeFundenSinPerderClavesYSeEmiteElRegistroEntero) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        prueba::app_doble();
        // This test program lies beside no uninstall.exe: a portable copy.
        EXPECT_EQ(clonar_actualizacion(), Json::parse(R"({"estado":"manual"})"));
        emitir_actualizacion(Json::parse(R"({"estado":"descargando","version":"2.0.2","porcentaje":0})"));
        emitir_actualizacion(Json::parse(R"({"porcentaje":40})"));
        emitir_actualizacion(Json::parse(R"({"estado":"manual"})"));
        emitir_actualizacion(Json::parse(R"(["estado","lista"])"));
        emitir_actualizacion(Json("lista"));

        const std::string final = R"({"estado":"manual","version":"2.0.2","porcentaje":40})";
        EXPECT_EQ(json_compacto(clonar_actualizacion()), final);
        EXPECT_EQ(eventos_actualizacion(), (std::vector<std::string>{
                                               R"({"estado":"descargando","version":"2.0.2","porcentaje":0})",
                                               R"({"estado":"descargando","version":"2.0.2","porcentaje":40})",
                                               final, final, final}));
    });
}

// The first expectation needs a state of "al-dia" or "manual" left by whatever ran before in this
// process. An empty list matches nothing.
TEST(EstadoActualizacion, ComparaElEstadoExactoYSoloSiEsTexto) {
    prueba::app_doble();
    EXPECT_TRUE(estado_actualizacion({"al-dia", "manual"}));
    EXPECT_FALSE(estado_actualizacion({"lista"}));
    EXPECT_FALSE(estado_actualizacion({}));
    emitir_actualizacion(Json::parse(R"({"estado":"lista"})"));
    EXPECT_TRUE(estado_actualizacion({"lista"}));
    EXPECT_FALSE(estado_actualizacion({"Lista", "lista ", "al-dia", "manual"}));
    emitir_actualizacion(Json::parse(R"({"estado":5})"));
    EXPECT_FALSE(estado_actualizacion({"lista", "5"}));
    // An array holding the right text still does not match. This state remains for later tests in
    // the same process.
    emitir_actualizacion(Json::parse(R"({"estado":["lista"]})"));
    EXPECT_FALSE(estado_actualizacion({"lista"}));
}

}  // namespace
}  // namespace tkvl

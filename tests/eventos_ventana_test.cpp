/*
 * Feeds window, page-load, link and second-start events to the app's handlers and compares what
 * comes out with fixed expectations. A test double stands in for the app: the fixture clears it
 * and gives it a main window before each test, the handlers act on it, and the tests read back the
 * operations, notifications and events it recorded. Settings live in a file in the test's own data
 * folder, so a test can write them through the settings functions or as raw text.
 */
#include "aplicacion/eventos_ventana.hpp"

#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/navegador.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tkvl {
namespace {

using plataforma::EventoCarga;
using plataforma::EventoVentana;
using Operaciones = std::vector<std::string>;

class EventosVentanaTest : public ::testing::Test {
protected:
    // Clears the double before creating the window, because the double is shared and would still
    // hold the records of an earlier test. Two tests also call this between cases of a loop.
    // `entorno` isn't rebuilt then, so files written by an earlier case stay on disk.
    void SetUp() override {
        doble.reiniciar();
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), manejadores_principal(true)));
    }
    // The fixture starts without a tray, so a test that needs one calls this before it closes the
    // window.
    void con_bandeja() { ASSERT_TRUE(doble.crear_bandeja({"bandeja", "", {}, {}, {}})); }
    std::shared_ptr<prueba::VentanaDoble> ventana() { return doble.ventana_doble("principal"); }
    // Returns what the handler left in `impedir`: true means the close was stopped. It starts as
    // false, so a handler that doesn't touch it lets the window close.
    bool cerrar() {
        bool impedir = false;
        eventos_ventana(EventoVentana::cierre_pedido, impedir);
        return impedir;
    }

    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
};

TEST_F(EventosVentanaTest, CerrarConBandejaOcultaYAvisaSoloLaPrimeraVez) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        con_bandeja();
        // `avisos` off does not silence this notice.
        guardar_ajustes(Json{{"avisos", false}});

        EXPECT_TRUE(cerrar());
        EXPECT_EQ(ventana()->operaciones(), Operaciones{"ocultar"});
        EXPECT_EQ(leer_ajustes()["bandejaExplicada"], true);
        ASSERT_EQ(doble.notificaciones().size(), 1u);
        EXPECT_EQ(doble.notificaciones()[0].titulo, "Sigo aquí, junto al reloj");
        EXPECT_EQ(doble.notificaciones()[0].cuerpo,
                  "Te avisaré cuando el servidor vuelva o haya novedades. Para cerrarme del todo: clic derecho en el "
                  "icono > Salir.");

        EXPECT_TRUE(cerrar());
        EXPECT_EQ(ventana()->operaciones(), (Operaciones{"ocultar", "ocultar"}));
        EXPECT_EQ(doble.notificaciones().size(), 1u);
    });
}

TEST_F(EventosVentanaTest, CasosEnQueLaVentanaSeCierraDeVerdad) {
    const struct {
        const char* nombre;
        bool bandeja;
        // Raw file text rather than a settings object, so a case can hold a value of the wrong
        // type: the text "true" isn't a boolean and ends like false, with the window closing.
        const char* ajustes;
    } casos[] = {
        {"sin icono en la bandeja", false, "{}"},
        {"bandeja apagada", true, R"({"bandeja": false})"},
        {"bandeja como texto", true, R"({"bandeja": "true"})"},
    };
    for (const auto& caso : casos) {
        // Starts each case without a tray; otherwise the tray of the second case would still be
        // there when the third creates its own.
        SetUp();
        if (caso.bandeja) con_bandeja();
        prueba::escribir_archivo(entorno.datos() / "ajustes.json", caso.ajustes);
        EXPECT_FALSE(cerrar()) << caso.nombre;
        EXPECT_TRUE(ventana()->operaciones().empty()) << caso.nombre;
        EXPECT_TRUE(doble.notificaciones().empty()) << caso.nombre;
        EXPECT_EQ(leer_ajustes()["bandejaExplicada"], false) << caso.nombre;
    }
}

// `salir_app()` has to come before the close: with a tray and without that call, the same close is
// stopped and hides the window, as the first test shows.
TEST_F(EventosVentanaTest, TrasSalirLaVentanaSeCierraAunqueHayaBandeja) {
    con_bandeja();
    salir_app();
    EXPECT_FALSE(cerrar());
    EXPECT_TRUE(ventana()->operaciones().empty());
}

TEST_F(EventosVentanaTest, MaximizadaSoloSeEnviaCuandoCambia) {
    // The window's state at each resize, and the events that must have been sent by then.
    const struct {
        bool maximizada;
        // The whole list so far, not just what this step adds. Over false, true, true, false,
        // false it grows at the second and fourth steps only; the first false sends nothing.
        std::vector<std::string> eventos;
    } pasos[] = {
        {false, {}}, {true, {"true"}}, {true, {"true"}}, {false, {"true", "false"}}, {false, {"true", "false"}},
    };
    // No reset between steps here, since each one is judged against the state the previous one
    // left.
    for (const auto& paso : pasos) {
        ventana()->fijar_maximizada(paso.maximizada);
        bool impedir = false;
        eventos_ventana(EventoVentana::redimensionada, impedir);
        EXPECT_FALSE(impedir);
        std::vector<std::string> vistos;
        for (const auto& e : doble.eventos()) {
            EXPECT_EQ(e.ventana, "principal");
            EXPECT_EQ(e.evento, "maximizada");
            vistos.push_back(e.json);
        }
        EXPECT_EQ(vistos, paso.eventos);
    }
}

TEST_F(EventosVentanaTest, LaCargaMuestraLaVentanaSoloAlTerminarYSinOculto) {
    const struct {
        const char* nombre;
        EventoCarga evento;
        bool mostrar;
        Operaciones esperadas;
    } casos[] = {
        {"terminada", EventoCarga::terminada, true, {"mostrar", "enfocar"}},
        {"iniciada", EventoCarga::iniciada, true, {}},
        {"terminada con --oculto", EventoCarga::terminada, false, {}},
    };
    for (const auto& caso : casos) {
        SetUp();
        // Builds new handlers with the case's own `mostrar`, as the ones given to the window in
        // `SetUp` were made with true.
        manejadores_principal(caso.mostrar).al_cargar_pagina(caso.evento);
        EXPECT_EQ(ventana()->operaciones(), caso.esperadas) << caso.nombre;
    }
}

TEST_F(EventosVentanaTest, UnaPeticionDeVentanaNuevaNuncaAbreVentana) {
    const prueba::NavegadorPrueba navegador;
    fijar_base_api("https://toravelkelvane.es");
    // Only the allowed link goes to the browser; the refused ones are dropped.
    for (const char* url : {"mailto:staff@example.com", "no es una url", "tkvl://localhost/index.html",
                            "http://discord.gg/toravel", "https://evil.example/", "https://discord.gg/toravel"})
        EXPECT_FALSE(abrir_enlace_externo(url)) << url;
    // Leaves time for a browser wrongly started by a refused link to be recorded, so that the
    // exact comparison below can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(navegador.esperar(1), std::vector<std::string>{"https://discord.gg/toravel"});
    EXPECT_EQ(doble.parametros_ventana("principal")->etiqueta, "principal");
}

TEST_F(EventosVentanaTest, UnSegundoArranqueTraeLaVentanaEIgnoraSusArgumentos) {
    segunda_instancia({"launcher", "--oculto"}, "/otra/carpeta");
    EXPECT_EQ(ventana()->operaciones(), (Operaciones{"desminimizar", "mostrar", "enfocar"}));
}

TEST_F(EventosVentanaTest, LaNavegacionSoloSePermiteEnLaPaginaPropia) {
    EXPECT_TRUE(al_navegar("tkvl://localhost/index.html"));
    EXPECT_FALSE(al_navegar("https://example.com/"));
}

}  // namespace
}  // namespace tkvl

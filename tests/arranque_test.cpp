/*
 * Runs the launcher's start-up step and checks what it leaves behind: the tray icon, the hidden
 * main window, the list of tasks, the notification identity and Run entry in the user's registry,
 * and the log. Tasks are recorded by name instead of being started, and the shell is a double that
 * can be told to fail. A test arranges files, registry values or failures, starts, then reads the
 * results back from the double and the test folders. Resetting the double between two starts
 * leaves files and registry values in place, so the second start meets what the first one wrote.
 */
#include "aplicacion/arranque.hpp"

#include "base/incrustado.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/registro.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace tkvl {
namespace {

using plataforma::RaizRegistro;

const std::string clave_identidad = "Software\\Classes\\AppUserModelId\\es.vexo.toravelkelvane.launcher";

// A key that cannot be opened and a value that is not there both come back as nullopt. A check
// that must tell them apart has to open the key itself.
std::optional<std::string> leer_registro(std::string_view ruta, std::string_view nombre) {
    auto apertura = plataforma::abrir_clave(RaizRegistro::usuario, ruta, false);
    return apertura ? (*apertura)->leer_texto(nombre) : std::nullopt;
}

// Passes true when opening, because the key may not exist yet, as with the Run key after the
// registry file is removed. A failed ASSERT leaves only this helper; the calling test goes on.
void escribir_registro(std::string_view ruta, std::string_view nombre, std::string_view valor) {
    auto apertura = plataforma::abrir_clave(RaizRegistro::usuario, ruta, true);
    ASSERT_TRUE(apertura) << apertura.fallo();
    ASSERT_TRUE((*apertura)->escribir_texto(nombre, valor));
}

// GoogleTest builds a new fixture for each test, so tareas starts empty there. SetUp is also
// called by hand before a second start and does not clear tareas.
class ArranqueTest : public ::testing::Test {
protected:
    void SetUp() override { doble.reiniciar(); }
    // The setup step with the tasks recorded instead of started.
    void arrancar(bool oculto = false) {
        // Keeps the name and drops the task, so tareas shows the order in which setup handed the
        // tasks over.
        setup(oculto, prueba::app_doble_compartida(), [this](const TareaArranque& t) { tareas.push_back(t.nombre); });
    }
    std::string log() const { return prueba::leer_archivo(entorno.datos() / "launcher.log"); }
    std::string icono_incrustado() const {
        return std::string(incrustado::buscar(incrustado::recursos_nucleo(), "recursos/icono.png")->datos);
    }

    // Declared first, so the test folders are in place before the other members and before SetUp.
    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
    std::vector<std::string> tareas;
};

TEST_F(ArranqueTest, CreaLaBandejaLaVentanaOcultaYLasTareasEnOrden) {
    arrancar();
    const auto bandeja = doble.bandeja("bandeja");
    ASSERT_TRUE(bandeja);
    EXPECT_EQ(bandeja->tooltip, "Toravel Kelvane Launcher\nEstado no disponible");
    ASSERT_EQ(bandeja->menu.size(), 7u);
    EXPECT_EQ(bandeja->menu[0].texto, "Estado no disponible");
    EXPECT_TRUE(bandeja->al_menu && bandeja->al_clic);

    const auto p = doble.parametros_ventana("principal");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->titulo, "Toravel Kelvane Launcher");
    EXPECT_EQ(p->pagina, "index.html");
    EXPECT_EQ(std::make_pair(p->ancho, p->alto), std::make_pair(1240, 760));
    EXPECT_EQ(std::make_pair(p->ancho_minimo, p->alto_minimo), std::make_pair(1040, 640));
    EXPECT_FALSE(p->decorada);
    EXPECT_FALSE(p->visible);
    // fondo is an array, so its four values are copied into a vector to be compared by content and
    // not by address.
    EXPECT_EQ(std::vector<int>(p->fondo, p->fondo + 4), (std::vector<int>{7, 8, 12, 255}));
    const auto m = doble.manejadores("principal");
    ASSERT_TRUE(m && m->al_navegar && m->abrir_enlace_externo && m->al_cargar_pagina && m->eventos_ventana);
    EXPECT_EQ(doble.ventana_doble("principal")->visible(), false);

    EXPECT_EQ(tareas, (std::vector<std::string>{"inicio", "datos", "primeras cargas 5", "primeras cargas 12",
                                                "primeras cargas 20", "cuenta"}));
    EXPECT_EQ(log(), "");
}

TEST_F(ArranqueTest, ConOcultoLaVentanaNoSeMuestraAlCargar) {
    for (const bool oculto : {false, true}) {
        SetUp();
        arrancar(oculto);
        // The double loads no page, so the test sends the end-of-load event itself. That event is
        // what shows the window: visible with oculto false, still hidden with oculto true.
        doble.manejadores("principal")->al_cargar_pagina(plataforma::EventoCarga::terminada);
        EXPECT_EQ(doble.ventana_doble("principal")->visible(), !oculto) << oculto;
    }
}

TEST_F(ArranqueTest, IdentidadDeAvisosConElIconoSoloCuandoFalta) {
    arrancar();
    const auto icono = entorno.datos() / "icono.png";
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary image.
    EXPECT_TRUE(prueba::leer_archivo(icono) == icono_incrustado());
    EXPECT_EQ(leer_registro(clave_identidad, "DisplayName"), "Toravel Kelvane Launcher");
    EXPECT_EQ(leer_registro(clave_identidad, "IconUri"), icono.string());

    // Another picture is kept; the registry values are rewritten at every start.
    prueba::escribir_archivo(icono, "otro dibujo");
    escribir_registro(clave_identidad, "DisplayName", "viejo");
    // Only the double is reset. The changed picture and the old DisplayName stay for the second
    // start to find.
    SetUp();
    arrancar();
    EXPECT_EQ(prueba::leer_archivo(icono), "otro dibujo");
    EXPECT_EQ(leer_registro(clave_identidad, "DisplayName"), "Toravel Kelvane Launcher");
}

TEST_F(ArranqueTest, LaEntradaDeInicioSeAlineaConElAjuste) {
    const std::string nombre(identidad::identificador);
    const std::string propio = texto_inicio_windows();
    std::string mayusculas = propio;
    // toupper is undefined for negative values, which a non-ASCII byte of the path can be where
    // char is signed, hence the cast to unsigned char.
    for (auto& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // nullopt in antes means no value before the start, and in despues that none may remain. An
    // entry that differs only in letter case is expected back in the exact spelling of propio.
    const struct {
        const char* nombre;
        bool inicio;
        std::optional<std::string> antes;
        std::optional<std::string> despues;
    } casos[] = {
        {"apagado y sin entrada", false, std::nullopt, std::nullopt},
        {"apagado con entrada", false, propio, std::nullopt},
        {"encendido y sin entrada", true, std::nullopt, propio},
        {"encendido con la misma entrada", true, propio, propio},
        {"encendido con otras mayúsculas", true, mayusculas, propio},
        {"encendido con otra carpeta", true, "\"/otra/carpeta/launcher\" --oculto", propio},
    };
    for (const auto& caso : casos) {
        SetUp();
        std::filesystem::remove(entorno.registro());
        guardar_ajustes(Json{{"inicioWindows", caso.inicio}});
        if (caso.antes) escribir_registro(clave_run, nombre, *caso.antes);
        arrancar();
        EXPECT_EQ(leer_registro(clave_run, nombre), caso.despues) << caso.nombre;
    }
    // Nothing to do: the Run key is not even created.
    SetUp();
    std::filesystem::remove(entorno.registro());
    guardar_ajustes(Json{{"inicioWindows", false}});
    arrancar();
    // Opened directly, since leer_registro would also give nullopt for a key that exists without
    // this value.
    EXPECT_FALSE(plataforma::abrir_clave(RaizRegistro::usuario, clave_run, false));
}

TEST_F(ArranqueTest, LosFallosDelShellSeAnotanYElRestoSigue) {
    doble.fallar_bandeja("no hay bandeja");
    arrancar();
    EXPECT_FALSE(doble.hay_bandeja("bandeja"));
    EXPECT_TRUE(doble.parametros_ventana("principal"));
    EXPECT_NE(log().find(" icono junto al reloj: no hay bandeja\n"), std::string::npos) << log();

    SetUp();
    // SetUp leaves tareas alone; without this the six names of the first start would be counted
    // too, giving twelve.
    tareas.clear();
    doble.fallar_ventana("sin pantalla");
    arrancar();
    EXPECT_TRUE(doble.hay_bandeja("bandeja"));
    EXPECT_NE(log().find(" no se ha podido abrir la ventana: sin pantalla\n"), std::string::npos) << log();
    EXPECT_EQ(tareas.size(), 6u);
}

TEST_F(ArranqueTest, UnaCarpetaDeDatosRelativaSinCarpetaActualNoDetieneElArranque) {
    // The working folder is gone, so a relative data folder has no full path.
    const auto antes = std::filesystem::current_path();
    const auto borrada = entorno.raiz() / "borrada";
    std::filesystem::create_directories(borrada);
    // The folder is entered first and removed afterwards. Linux allows that, and the process is
    // left with a current folder that has no path.
    std::filesystem::current_path(borrada);
    std::filesystem::remove(borrada);
    {
        const prueba::VariableTemporal appdata("APPDATA", "relativa");
        arrancar();
    }
    // The working folder belongs to the whole process, so it is put back before the checks and for
    // the tests that follow.
    std::filesystem::current_path(antes);
    EXPECT_TRUE(doble.hay_bandeja("bandeja"));
    EXPECT_TRUE(doble.parametros_ventana("principal"));
    EXPECT_EQ(tareas.size(), 6u);
    EXPECT_EQ(leer_registro(clave_identidad, "DisplayName"), "Toravel Kelvane Launcher");
    EXPECT_EQ(leer_registro(clave_identidad, "IconUri"), std::nullopt);
}

// Regression: a data folder whose full path is not UTF-8 had the icon's path stored
// with U+FFFD in its place, naming no file, and nothing said so.
TEST_F(ArranqueTest, UnaRutaDelIconoQueNoEsUtf8NoSeGuarda) {
    const auto antes = std::filesystem::current_path();
    // A lone E9 byte is é in Latin-1 but an unfinished sequence in UTF-8, which makes a valid
    // Linux file name that is not valid text.
    const auto carpeta = entorno.raiz() / "caf\xE9";
    std::filesystem::create_directories(carpeta);
    std::filesystem::current_path(carpeta);
    {
        const prueba::VariableTemporal appdata("APPDATA", "relativa");
        arrancar();
    }
    std::filesystem::current_path(antes);
    EXPECT_EQ(leer_registro(clave_identidad, "DisplayName"), "Toravel Kelvane Launcher");
    EXPECT_EQ(leer_registro(clave_identidad, "IconUri"), std::nullopt);
    // The log is looked up under carpeta because the relative APPDATA was resolved there, while
    // log() reads from entorno.datos().
    EXPECT_NE(prueba::leer_archivo(carpeta / "relativa" / "Toravel Kelvane" / "launcher.log")
                  .find(" icono de los avisos: la ruta del icono no es texto UTF-8 válido\n"),
              std::string::npos);
}

TEST_F(ArranqueTest, UnIconoQueNoSePudoEscribirEnteroSeEscribeEnElSiguienteArranque) {
    // Files may not grow past 4 KiB during the first start, as on a full disk.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit corto = antes;
    corto.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &corto), 0);
    arrancar();
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);

    const auto icono = entorno.datos() / "icono.png";
    // A cut-off file must not stay behind: the next start keeps a picture it finds, so the broken
    // icon would never be replaced.
    EXPECT_FALSE(std::filesystem::exists(icono));
    SetUp();
    arrancar();
    EXPECT_TRUE(prueba::leer_archivo(icono) == icono_incrustado());
}

}  // namespace
}  // namespace tkvl

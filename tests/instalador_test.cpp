/*
 * Checks when a prepared update's installer is started, with which arguments, and that one
 * preparation starts it at most once. Apart from the first, the tests publish version 2.0.2 with
 * their own installer bytes, let the search prepare it, and then call lanzar_instalador or send
 * the actualizar command. The recording script writes its arguments to the file named by an
 * environment variable, and the tests wait for that file because the installer runs detached. Its
 * content tells which bytes ran and whether a restart was asked for.
 */
#include "actualizador/instalador.hpp"

#include "actualizador/estado.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/publicacion.hpp"
#include "soporte/web_prueba.hpp"
#include "interfaz/comandos.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::nombre_instalador;

// Records its arguments, one a line, where the test says.
const std::string grabadora = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TKVL_INSTALADOR_REGISTRO\"\n";

class InstaladorTest : public prueba::PruebaActualizacion {
protected:
    // A failed ASSERT in here leaves only this helper, not the calling test, which then goes on
    // without a prepared update.
    void preparar(const std::string& instalador) {
        descargas.publicar("2.0.2", instalador, clave);
        ASSERT_EQ(buscar(), std::nullopt);
        ASSERT_TRUE(estado_actualizacion({"lista"}));
    }
    // The recorded arguments once the detached installer has written them.
    std::optional<std::string> registrado(std::chrono::milliseconds limite = 5s) const {
        const auto fin = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fin) {
            if (std::filesystem::exists(registro)) return prueba::leer_archivo(registro);
            std::this_thread::sleep_for(20ms);
        }
        // Nothing appeared in time. Tests that expect no start pass 300ms, because they wait out
        // the whole limit when they succeed.
        return std::nullopt;
    }
    static void actualizar() {
        prueba::LlamadaPrueba llamada("actualizar");
        EXPECT_TRUE(despachar_comando(llamada.llamada()));
        EXPECT_TRUE(llamada.esperar());
    }

    const std::filesystem::path registro = entorno.raiz() / "argumentos";
    const prueba::VariableTemporal variable{"TKVL_INSTALADOR_REGISTRO", registro.string()};
};

TEST_F(InstaladorTest, SinNadaPreparadoNoHaceNadaNiEscribeEnElLog) {
    EXPECT_FALSE(lanzar_instalador(false));
    EXPECT_FALSE(lanzar_instalador(true));
    EXPECT_EQ(log(), "");
}

TEST_F(InstaladorTest, AlSalirLanzaElInstaladorUnaSolaVezSinReiniciar) {
    preparar(grabadora);
    EXPECT_TRUE(lanzar_instalador(false));
    EXPECT_EQ(registrado(), "/S\n--updated\n");
    EXPECT_NE(log().find("instalando la 2.0.2 (/S --updated)\n"), std::string::npos) << log();
    EXPECT_FALSE(lanzar_instalador(false));
}

TEST_F(InstaladorTest, ActualizarEnListaReiniciaYSaleYLaSalidaYaNoLanzaOtro) {
    preparar(grabadora);
    actualizar();
    EXPECT_EQ(registrado(), "/S\n--updated\n--force-run\n");
    EXPECT_NE(log().find("instalando la 2.0.2 (/S --updated --force-run)\n"), std::string::npos) << log();
    EXPECT_EQ(prueba::app_doble().codigo_salida(), 0);
    // Removed so that a second start would show up as a new file.
    std::filesystem::remove(registro);
    EXPECT_FALSE(lanzar_instalador(false));
    EXPECT_FALSE(registrado(300ms));
}

TEST_F(InstaladorTest, ActualizarEnOtroEstadoNoLanzaNada) {
    preparar(grabadora);
    // Only the announced state changes; the prepared installer stays, as the later start shows.
    emitir_actualizacion(Json{{"estado", "descargando"}});
    actualizar();
    EXPECT_FALSE(prueba::app_doble().codigo_salida());
    EXPECT_FALSE(registrado(300ms));
    // Still prepared for the way out.
    EXPECT_TRUE(lanzar_instalador(false));
    EXPECT_EQ(registrado(), "/S\n--updated\n");
}

TEST_F(InstaladorTest, ArrancaLosBytesComprobadosAunqueCambienElArchivoDeSuNombre) {
    preparar(grabadora);
    const auto ruta = carpeta_actualizacion() / nombre_instalador("2.0.2");
    // Removing first puts a new file under the name, so the prepared one can no longer be reached
    // through it.
    std::filesystem::remove(ruta);
    prueba::escribir_archivo(ruta, "#!/bin/sh\necho cambiado > \"$TKVL_INSTALADOR_REGISTRO\"\n");
    std::filesystem::permissions(ruta, std::filesystem::perms::owner_all);
    EXPECT_TRUE(lanzar_instalador(false));
    EXPECT_EQ(registrado(), "/S\n--updated\n");
}

TEST_F(InstaladorTest, ArrancaLosBytesComprobadosAunqueReescribanElMismoArchivo) {
    preparar(grabadora);
    // Another program of the same user gives the held file its write right back and
    // rewrites it in place: same file, same length.
    const auto ruta = carpeta_actualizacion() / nombre_instalador("2.0.2");
    std::filesystem::permissions(ruta, std::filesystem::perms::owner_all);
    std::string otro = "#!/bin/sh\necho cambiado > \"$TKVL_INSTALADOR_REGISTRO\"\n";
    // Padding from 54 to 59 bytes with '#', which the shell reads as a comment, keeps the length
    // equal, so size alone cannot reveal the change.
    otro.resize(grabadora.size(), '#');
    {
        // Opening for both reading and writing does not truncate, so the same file is overwritten
        // in place.
        std::fstream archivo(ruta, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(archivo);
        archivo.write(otro.data(), static_cast<std::streamsize>(otro.size()));
    }
    ASSERT_EQ(prueba::leer_archivo(ruta), otro);
    EXPECT_TRUE(lanzar_instalador(false));
    EXPECT_EQ(registrado(), "/S\n--updated\n");
}

TEST_F(InstaladorTest, UnArranqueRechazadoSeAnotaYDejaAbiertoElLauncher) {
    // The ELF mark without a valid header makes the kernel refuse to run it. The explicit 9 is the
    // mark's first byte plus the eight characters after it.
    preparar(std::string("\x7f" "ELF roto", 9));
    actualizar();
    EXPECT_NE(log().find("no se ha podido lanzar el instalador de la 2.0.2: Exec format error\n"), std::string::npos)
        << log();
    EXPECT_FALSE(prueba::app_doble().codigo_salida());
    // The record was used up: a second press and the way out start nothing.
    EXPECT_TRUE(estado_actualizacion({"lista"}));
    EXPECT_FALSE(lanzar_instalador(true));
    EXPECT_FALSE(lanzar_instalador(false));
}

}  // namespace
}  // namespace tkvl

/*
 * Checks the clearing of three cache folders under data/ in a test tree, comparing the whole JSON
 * answer: whether it went well, the bytes freed and whether something was left. The removal and
 * the wait between tries are passed in as PasosLimpieza, so a test can make chosen folders resist
 * and record the waits without spending them. Tests that pass no steps, or go through the command,
 * use the real ones.
 */
#include "juego/cache.hpp"

#include "interfaz/comandos.hpp"
#include "soporte/ejecutables.hpp"
#include "soporte/entorno.hpp"
#include "soporte/llamadas.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
namespace fs = std::filesystem;

const std::string no_deja =
    "Windows no ha dejado borrar la caché. Cierra FiveM del todo (también junto al reloj) y prueba otra vez.";

class LimpiezaTest : public ::testing::Test {
protected:
    fs::path app() const { return entorno.localappdata() / "FiveM" / "FiveM.app"; }
    fs::path datos() const { return app() / "data"; }

    // Removal that refuses the named folders (as a folder in use would) and counts tries.
    PasosLimpieza pasos_que_resisten(std::set<std::string> resisten) {
        // The set is captured by value because the steps outlive this call. They also keep the
        // fixture's this pointer to note tries and waits, so they must not be used after the test
        // ends.
        return {
            [this, resisten](const fs::path& ruta) {
                ++intentos[ruta.filename().string()];
                if (resisten.contains(ruta.filename().string())) return false;
                return pasos_limpieza_reales().quitar(ruta);
            },
            [this](std::chrono::milliseconds tiempo) { esperas.push_back(tiempo); },
        };
    }

    prueba::EntornoPrueba entorno;
    prueba::CarpetaEjecutables bin;
    // Has to stay after bin: members are built in order of declaration, and this one reads bin's
    // path.
    prueba::VariableTemporal path{"PATH", bin.path_con_sistema()};
    std::map<std::string, int> intentos;
    std::vector<std::chrono::milliseconds> esperas;
};

TEST_F(LimpiezaTest, BytesLiberadosFallosYRespuesta) {
    using Esperas = std::vector<std::chrono::milliseconds>;
    // Each failed try is followed by its own wait, the third included. A folder that goes at the
    // first try causes none.
    const Esperas tres = {100ms, 200ms, 300ms};
    struct Caso {
        const char* nombre;
        std::map<std::string, std::string> archivos;  // under data/
        std::vector<std::string> vacias;              // empty folders under data/
        std::set<std::string> resisten;
        Json respuesta;
        Esperas esperas;
    };
    // In the second case, cache gives 600 + 400 = 1000 bytes; server-cache stays, so its 2 bytes
    // are not counted and the answer is partial. When a folder resists and no bytes were freed,
    // the answer is a failure even if an empty folder did go. Nine waits in the third case are
    // three rounds of three, one folder after another.
    const std::vector<Caso> casos = {
        {"ninguna de las tres", {{"otra/x.bin", "x"}}, {}, {}, Json{{"ok", true}, {"bytes", 0}, {"parcial", false}}, {}},
        {"una de 1000 bytes y otra que resiste",
         {{"cache/a/b.bin", std::string(600, 'a')}, {"cache/c.bin", std::string(400, 'c')},
          {"server-cache/d.bin", "dd"}},
         {},
         {"server-cache"},
         Json{{"ok", true}, {"bytes", 1000}, {"parcial", true}},
         tres},
        {"las tres resisten",
         {{"cache/a.bin", "a"}, {"server-cache/b.bin", "b"}, {"server-cache-priv/c.bin", "c"}},
         {},
         {"cache", "server-cache", "server-cache-priv"},
         Json{{"ok", false}, {"error", no_deja}},
         {100ms, 200ms, 300ms, 100ms, 200ms, 300ms, 100ms, 200ms, 300ms}},
        {"solo vacías y una falla",
         {},
         {"cache", "server-cache-priv"},
         {"server-cache-priv"},
         Json{{"ok", false}, {"error", no_deja}},
         tres},
        {"vacías que se van", {}, {"cache", "server-cache"}, {}, Json{{"ok", true}, {"bytes", 0}, {"parcial", false}}, {}},
    };
    for (const auto& caso : casos) {
        // Folders that resisted in the case before are still on disk, so the tree is built again
        // from nothing.
        fs::remove_all(app());
        fs::create_directories(datos());
        for (const auto& [ruta, contenido] : caso.archivos) escribir_archivo(datos() / ruta, contenido);
        for (const auto& carpeta : caso.vacias) fs::create_directories(datos() / carpeta);
        intentos.clear();
        esperas.clear();

        EXPECT_EQ(prueba::ejecutar(limpiar_fivem(pasos_que_resisten(caso.resisten))), caso.respuesta) << caso.nombre;
        EXPECT_EQ(esperas, caso.esperas) << caso.nombre;
        for (const auto& carpeta : caso.resisten) {
            EXPECT_EQ(intentos[carpeta], 3) << caso.nombre << ": no fourth try";
            EXPECT_TRUE(fs::exists(datos() / carpeta)) << caso.nombre;
        }
        for (const char* carpeta : {"cache", "server-cache", "server-cache-priv"}) {
            if (!caso.resisten.contains(carpeta)) {
                EXPECT_FALSE(fs::exists(datos() / carpeta)) << caso.nombre << carpeta;
            }
        }
        // Only the caches go; the folder that holds them has to survive.
        EXPECT_TRUE(fs::exists(datos())) << caso.nombre;
    }
}

TEST_F(LimpiezaTest, UnaCarpetaQueFallaPeroYaNoEstaCuenta) {
    escribir_archivo(datos() / "cache" / "a.bin", std::string(70, 'a'));
    PasosLimpieza pasos = pasos_que_resisten({});
    // Removes the folder and still reports failure. What counts is whether the folder is there
    // afterwards, so its 70 bytes are added and there is no wait or second try.
    pasos.quitar = [](const fs::path& ruta) {
        fs::remove_all(ruta);
        return false;
    };
    EXPECT_EQ(prueba::ejecutar(limpiar_fivem(pasos)), (Json{{"ok", true}, {"bytes", 70}, {"parcial", false}}));
    EXPECT_TRUE(esperas.empty());
}

TEST_F(LimpiezaTest, SinResultadoEsLaFraseDeFallo) {
    escribir_archivo(datos() / "cache" / "a.bin", "a");
    PasosLimpieza pasos = pasos_que_resisten({});
    // An exception from a step does not reach the caller; it ends as the same answer as folders
    // that could not be removed.
    pasos.quitar = [](const fs::path&) -> bool { throw std::runtime_error("roto"); };
    EXPECT_EQ(prueba::ejecutar(limpiar_fivem(pasos)), (Json{{"ok", false}, {"error", no_deja}}));
}

TEST_F(LimpiezaTest, LasNegativasAntesDeTocarNada) {
    // FiveM running, but no folder: the folder sentence answers first.
    bin.escribir("tasklist", R"(echo '"FiveM.exe","1","Console","1","1 K"')");
    EXPECT_EQ(prueba::ejecutar(limpiar_fivem()),
              (Json{{"ok", false}, {"error", "No encontramos la carpeta de FiveM en este ordenador."}}));

    // With the folder in place, the same process list now leads to the second refusal, and the
    // file must still be there afterwards.
    escribir_archivo(datos() / "cache" / "a.bin", "a");
    EXPECT_EQ(prueba::ejecutar(limpiar_fivem()),
              (Json{{"ok", false}, {"error", "Cierra FiveM antes de limpiar la caché."}}));
    EXPECT_TRUE(fs::exists(datos() / "cache" / "a.bin"));
}

TEST_F(LimpiezaTest, LosEnlacesSeQuitanComoEnlacesYSuDestinoQueda) {
    const auto fuera = entorno.raiz() / "fuera";
    escribir_archivo(fuera / "importante.txt", std::string(5000, 'i'));
    escribir_archivo(fuera / "sub" / "otro.txt", "o");
    // The only ordinary file inside the caches, so 300 is the full count: neither the links nor
    // the 5000 bytes behind them add to it.
    escribir_archivo(datos() / "cache" / "db" / "a.bin", std::string(300, 'a'));
    fs::create_directory_symlink(fuera, datos() / "cache" / "db" / "enlace");
    fs::create_symlink(fuera / "importante.txt", datos() / "cache" / "enlace-archivo");
    fs::create_directory_symlink(fuera / "sub", datos() / "server-cache");  // the cache folder itself a link

    prueba::LlamadaPrueba llamada("fivem_limpiar");
    ASSERT_TRUE(despachar_comando(llamada.llamada()));
    ASSERT_TRUE(llamada.esperar());
    EXPECT_EQ(llamada.valor(), (Json{{"ok", true}, {"bytes", 300}, {"parcial", false}}));
    EXPECT_EQ(prueba::leer_archivo(fuera / "importante.txt"), std::string(5000, 'i'));
    EXPECT_EQ(prueba::leer_archivo(fuera / "sub" / "otro.txt"), "o");
    // symlink_status looks at the link itself. A plain exists would follow it and miss a leftover
    // link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(datos() / "cache")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(datos() / "server-cache")));
}

}  // namespace
}  // namespace tkvl

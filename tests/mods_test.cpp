/*
 * Checks how the FiveM mods and plugins folders are listed and classified, and how one of its
 * folders is opened in the file manager. The tests lay out real files under a temporary local data
 * folder, then call revisar_mods directly or send the page's commands through llamar. Opens are
 * read back from recorders that stand in for the desktop's programs. The first recorder is shared
 * by the whole program and has to exist before any open.
 */
#include "juego/mods.hpp"

#include "interfaz/comandos.hpp"
#include "soporte/entorno.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/navegador.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
namespace fs = std::filesystem;

// GIO reads the desktop's associations once per process: the recording file manager
// is in place for the whole program, before any open.
prueba::NavegadorPrueba* gestor = nullptr;
// GoogleTest calls SetUp before the first test and TearDown after the last one, so the pointer is
// valid inside test bodies but null during static initialisation.
class EntornoGestor : public ::testing::Environment {
public:
    void SetUp() override { gestor = new prueba::NavegadorPrueba({"inode/directory", "text/plain"}); }
    void TearDown() override {
        delete gestor;
        gestor = nullptr;
    }
};
// GoogleTest takes ownership of the object, so nothing here deletes it. The constant exists to
// make the registration run during static initialisation, ahead of the test run.
const auto* const entorno_gestor = ::testing::AddGlobalTestEnvironment(new EntornoGestor);

// Sends a command by its name through the dispatcher and waits for its reply. A call that ends
// without a value comes back as the text "sin respuesta", so the comparison in the test fails with
// a readable message.
Json llamar(std::string nombre, Json argumentos = Json::object()) {
    prueba::LlamadaPrueba llamada(std::move(nombre), std::move(argumentos));
    EXPECT_TRUE(despachar_comando(llamada.llamada()));
    EXPECT_TRUE(llamada.esperar());
    return llamada.valor().value_or(Json("sin respuesta"));
}

// A dot in first place does not start an extension: ".rpf" gives nothing, while "..rpf" has its
// last dot at index 1 and gives ".rpf". A final dot gives just ".".
TEST(Extension, TrasElUltimoPuntoEnMinusculas) {
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"cars.RPF", ".rpf"}, {"a.b.Asi", ".asi"}, {".rpf", ""}, {"sinpunto", ""},
        {"acaba.", "."},      {"..rpf", ".rpf"},   {"", ""},     {"\xC3\x91.DLL", ".dll"},
    };
    for (const auto& [nombre, extension] : casos) EXPECT_EQ(extension_de(nombre), extension) << nombre;
}

class RevisarMods : public ::testing::Test {
protected:
    fs::path app() const { return entorno.localappdata() / "FiveM" / "FiveM.app"; }
    prueba::EntornoPrueba entorno;
};

TEST_F(RevisarMods, SinCarpetaDeFivemOSinLasDosCarpetas) {
    EXPECT_EQ(llamar("fivem_mods"),
              (Json{{"ok", false}, {"error", "No encontramos la carpeta de FiveM en este ordenador."}}));
    // Making data also makes its parent, so the FiveM folder now exists while mods and plugins do
    // not. That is a good reply with an empty list, not an error.
    fs::create_directories(app() / "data");
    EXPECT_EQ(llamar("fivem_mods"), (Json{{"ok", true},
                                          {"carpeta", app().string()},
                                          {"archivos", Json::array()},
                                          {"total", 0},
                                          {"revisar", 0}}));
}

TEST_F(RevisarMods, CadaEntradaConSuTipoEnElOrdenDelSistema) {
    struct Caso {
        const char* carpeta;
        std::string nombre;
        const char* tipo;
        Json bytes;  // null: a folder
    };
    // The type depends on the folder as well as the name: menu.ASI is "riesgo" in plugins, but
    // menu.asi is "info" in mods. Part of a name can decide too: mi_PRESET_bonito.txt is "visual"
    // where readme.txt is "info". A folder is judged by its name like a file, so scripts.dll stays
    // "riesgo" with null bytes.
    const std::vector<Caso> casos = {
        {"plugins", "dxgi.dll", "visual", 3},
        {"plugins", "ReShade64.dll", "visual", 3},
        {"plugins", "enbboost.dll", "visual", 3},
        {"plugins", "menu.ASI", "riesgo", 3},
        {"plugins", "trainer.exe", "riesgo", 3},
        {"plugins", "readme.txt", "info", 3},
        {"plugins", "settings.ini", "visual", 3},
        {"plugins", "mi_PRESET_bonito.txt", "visual", 3},
        {"plugins", "scripts.dll", "riesgo", nullptr},
        {"plugins", "vacio.asi", "riesgo", 0},
        {"mods", "menu.asi", "info", 3},
        {"mods", "cars.RPF", "aviso", 3},
        {"mods", ".rpf", "info", 3},
        {"mods", "raro-\xff.rpf", "aviso", 3},
        {"mods", "<b>\"comillas\" &amp; 'x'.rpf", "aviso", 3},
        {"mods", std::string(200, 'l') + ".rpf", "aviso", 3},
    };
    for (const auto& caso : casos) {
        const auto ruta = app() / caso.carpeta / caso.nombre;
        // Writing a file inside turns the entry into a folder. The inner file must not appear in
        // the reply, since the listing does not go down a level.
        if (caso.bytes.is_null()) escribir_archivo(ruta / "dentro.lua", "no se lista");
        else escribir_archivo(ruta, std::string(caso.bytes.get<std::size_t>(), 'x'));
    }
    // A link to a folder counts as a folder; a link to nothing is left out.
    fs::create_directory_symlink(app() / "plugins" / "scripts.dll", app() / "mods" / "enlace");
    fs::create_symlink(app() / "no-existe", app() / "plugins" / "roto.dll");

    const Json respuesta = revisar_mods();
    ASSERT_EQ(respuesta["ok"], true);
    EXPECT_EQ(respuesta["carpeta"], app().string());
    // The order of a folder's entries is up to the file system, so the expected list is built by
    // walking the same folders, mods first, and looking up each name in the table.
    std::vector<Json> esperados;
    for (const char* carpeta : {"mods", "plugins"}) {
        for (const auto& entrada : fs::directory_iterator(app() / carpeta)) {
            const auto nombre = entrada.path().filename().string();
            if (nombre == "roto.dll") continue;
            Json esperado;
            if (nombre == "enlace") {
                esperado = Json{{"nombre", "enlace"}, {"carpeta", "mods"}, {"tipo", "info"}, {"bytes", nullptr},
                                {"esCarpeta", true}};
            }
            for (const auto& caso : casos) {
                if (caso.carpeta != std::string_view(carpeta) || caso.nombre != nombre) continue;
                // The byte FF is not valid UTF-8. The name on disk keeps it, but the reply has to
                // carry U+FFFD in its place to be valid JSON.
                const std::string visible = nombre == "raro-\xff.rpf" ? "raro-\xEF\xBF\xBD.rpf" : nombre;
                esperado = Json{{"nombre", visible}, {"carpeta", carpeta}, {"tipo", caso.tipo}, {"bytes", caso.bytes},
                                {"esCarpeta", caso.bytes.is_null()}};
            }
            esperados.push_back(esperado);
        }
    }
    // The 16 cases and the link to a folder make 17 entries; the broken link was skipped above.
    ASSERT_EQ(esperados.size(), casos.size() + 1);
    EXPECT_EQ(respuesta["archivos"], Json(esperados));
    // The reply stays valid JSON text whatever the names.
    EXPECT_TRUE(leer_json(json_compacto(respuesta)));
}

// Regression: 100,000 files in plugins made an 8.8 MB reply that the page's process
// took minutes of CPU to show.
TEST_F(RevisarMods, LaListaSeCortaPeroLaCuentaLasTieneTodas) {
    std::size_t revisar = 0;
    for (int i = 0; i < 700; ++i) {
        escribir_archivo(app() / "mods" / ("m" + std::to_string(i) + (i % 2 ? ".rpf" : ".txt")), "");
        escribir_archivo(app() / "plugins" / ("p" + std::to_string(i) + (i % 5 ? ".asi" : ".ini")), "");
        // Counts what the reply should mark for attention: .rpf in mods and .asi in plugins. That
        // is 350 odd numbers plus 560 that are not multiples of 5, so 910.
        revisar += (i % 2 ? 1 : 0) + (i % 5 ? 1 : 0);
    }
    const Json respuesta = revisar_mods();
    // The cut affects the list alone: 500 entries are sent, while both counters below cover the
    // 1,400 files.
    ASSERT_EQ(respuesta["archivos"].size(), 500u);
    EXPECT_EQ(respuesta["total"], 1400);
    EXPECT_EQ(respuesta["revisar"], revisar);
    // The first ones in the folders' own order: all of mods before plugins.
    std::size_t i = 0;
    for (const auto& entrada : fs::directory_iterator(app() / "mods")) {
        // mods has 700 files, more than the limit of 500, so it fills the list and no entry of
        // plugins gets in.
        if (i == 500) break;
        EXPECT_EQ(respuesta["archivos"][i++]["nombre"], entrada.path().filename().string());
    }
}

TEST_F(RevisarMods, AbrirSoloUnaDeLasCuatroCarpetasQueExista) {
    // The first value is a good name and fails just below for want of a FiveM folder, so the later
    // loop starts at index 1. There "data" is refused although it exists, "Mods" because case
    // counts, and "crashes" because it is missing.
    const Json negativas[] = {"mods",  "../x",  "mods/..", "logs\\..", "", "Mods", "data", "crashes",
                              5,       nullptr, true,      false,      Json::array({"mods"}), Json{{"cual", "mods"}}};
    // Without a FiveM folder nothing is opened either.
    EXPECT_EQ(llamar("fivem_carpeta", Json{{"cual", "mods"}}), false);
    for (const char* carpeta : {"mods", "logs", "data", "x"}) fs::create_directories(app() / carpeta);
    for (std::size_t i = 1; i < std::size(negativas); ++i)
        EXPECT_EQ(llamar("fivem_carpeta", Json{{"cual", negativas[i]}}), false) << negativas[i];
    EXPECT_FALSE(fs::exists(app() / "crashes"));  // a missing folder is never made
    // A file with a folder's name would go to the program for text files.
    escribir_archivo(app() / "plugins", "texto");
    EXPECT_EQ(llamar("fivem_carpeta", Json{{"cual", "plugins"}}), false);

    EXPECT_EQ(llamar("fivem_carpeta", Json{{"cual", "mods"}}), true);
    EXPECT_EQ(gestor->esperar(1), std::vector<std::string>{(app() / "mods").string()});
    // Leaves time for a late or repeated open to be recorded before counting again: one accepted
    // call must open the folder once, and the refused calls not at all.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(gestor->esperar(1).size(), 1u);
}

// Regression: the folder was checked and then opened again by its name, so a text file
// put in its place in between went to the program for text files.
TEST_F(RevisarMods, UnaCarpetaQueSeVuelveArchivoNuncaVaAlProgramaDeTexto) {
    fs::create_directories(app() / "mods");
    escribir_archivo(app() / ".texto", "no es una carpeta");
    std::atomic<bool> parar{false};
    // RENAME_EXCHANGE swaps the two names in one step, so "mods" is there at every moment, now as
    // the folder and now as the text file. The swapping goes on while the calls below run.
    std::thread volteo([&] {
        while (!parar.load())
            ::renameat2(AT_FDCWD, (app() / ".texto").c_str(), AT_FDCWD, (app() / "mods").c_str(), RENAME_EXCHANGE);
    });
    const prueba::NavegadorPrueba vista({"inode/directory", "text/plain"});
    std::size_t abiertas = 0;
    // A call that meets the text file may answer false, so the number of opens is not known
    // beforehand and is counted from the replies.
    for (int i = 0; i < 200; ++i)
        if (llamar("fivem_carpeta", Json{{"cual", "mods"}}) == true) ++abiertas;
    // The thread is stopped and joined before the first ASSERT. An ASSERT that fails leaves the
    // function, and destroying a thread that is still joinable ends the whole program.
    parar.store(true);
    volteo.join();
    // Without at least one open the checks below would pass without proving anything.
    ASSERT_GT(abiertas, 0u);
    const auto abiertos = vista.esperar(abiertas);
    // A reply of true has to match one recorded open, under the folder's real path even if the
    // name was swapped in the meantime.
    EXPECT_EQ(std::count(abiertos.begin(), abiertos.end(), (app() / "mods").string()), abiertas);
    for (const auto& abierto : abiertos) EXPECT_FALSE(abierto.starts_with("texto: ")) << abierto;
}

}  // namespace
}  // namespace tkvl

// The main function of every test program. Before anything else runs, the process gets
// folders of its own for everything the desktop libraries read once and keep (GIO
// caches the XDG folders at its first use): data and config folders with a fake
// default browser, a cache folder and a private runtime folder. Tests then pass whole,
// alone or in any order; a program's own environments may still point these elsewhere.
#include "soporte/entorno.hpp"
#include "soporte/navegador.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace tkvl::prueba;
    // A death test's fresh start of the program keeps the folders of the run it belongs to.
    std::unique_ptr<CarpetaTemporal> carpeta;
    if (!std::getenv(variable_entorno_pruebas)) {
        carpeta = std::make_unique<CarpetaTemporal>();
        const auto raiz = carpeta->ruta();
        const std::pair<const char*, fs::path> carpetas[] = {
            {"XDG_DATA_HOME", raiz / "share"},    {"XDG_DATA_DIRS", raiz / "share"},
            {"XDG_CONFIG_HOME", raiz / "config"}, {"XDG_CONFIG_DIRS", raiz / "config"},
            {"XDG_CACHE_HOME", raiz / "cache"},   {"XDG_RUNTIME_DIR", raiz / "run"},
        };
        for (const auto& [nombre, ruta] : carpetas) {
            fs::create_directories(ruta);
            ::setenv(nombre, ruta.c_str(), 1);
        }
        fs::permissions(raiz / "run", fs::perms::owner_all);
        ::setenv(variable_entorno_pruebas, raiz.c_str(), 1);
        instalar_navegador_prueba();
    }
    ::testing::InitGoogleTest(&argc, argv);
    // A death test runs in a fresh start of the program, so what earlier tests set in
    // the process-wide cells cannot change what it sees.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}

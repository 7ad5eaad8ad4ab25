// The main function of every test program. Before any test runs, the process gets
// folders of its own for everything the desktop libraries read once and keep (GIO
// caches the XDG folders at its first use): data and config folders with a fake
// default browser, a cache folder and a private runtime folder. Tests then pass
// whole, alone or in any order.
#include "soporte/entorno.hpp"
#include "soporte/navegador.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace tkvl::prueba {
namespace {

class EntornoProceso : public ::testing::Environment {
public:
    void SetUp() override {
        carpeta_ = std::make_unique<CarpetaTemporal>();
        const auto raiz = carpeta_->ruta();
        const std::pair<const char*, std::filesystem::path> carpetas[] = {
            {"XDG_DATA_HOME", raiz / "share"},      {"XDG_DATA_DIRS", raiz / "share"},
            {"XDG_CONFIG_HOME", raiz / "config"},   {"XDG_CONFIG_DIRS", raiz / "config"},
            {"XDG_CACHE_HOME", raiz / "cache"},     {"XDG_RUNTIME_DIR", raiz / "run"},
        };
        for (const auto& [nombre, ruta] : carpetas) {
            std::filesystem::create_directories(ruta);
            variables_.push_back(std::make_unique<VariableTemporal>(nombre, ruta.string()));
        }
        std::filesystem::permissions(raiz / "run", std::filesystem::perms::owner_all);
        instalar_navegador_prueba(raiz / "navegador");
    }
    void TearDown() override {
        variables_.clear();
        carpeta_.reset();
    }

private:
    std::unique_ptr<CarpetaTemporal> carpeta_;
    std::vector<std::unique_ptr<VariableTemporal>> variables_;
};

}  // namespace
}  // namespace tkvl::prueba

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A death test runs in a fresh start of the program, so what earlier tests set in
    // the process-wide cells cannot change what it sees.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::AddGlobalTestEnvironment(new tkvl::prueba::EntornoProceso);
    return RUN_ALL_TESTS();
}

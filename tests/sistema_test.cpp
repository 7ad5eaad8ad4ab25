#include "plataforma/sistema.hpp"

#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tkvl::plataforma {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> nombres_en(const fs::path& carpeta) {
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta)) nombres.push_back(entrada.path().filename().string());
    return nombres;
}

// A failed write says why, leaves what was there as it was and no temporary file beside it.
TEST(Escritura, ElFalloDiceElMotivoYNoDejaNadaAMedias) {
    const struct {
        const char* nombre;
        std::function<Hecho(const fs::path&)> escribir;
        std::function<void(const fs::path&)> preparar;
        std::optional<std::string> fallo;
        std::vector<std::string> quedan;  // in the folder afterwards
    } casos[] = {
        {"reemplazar un archivo", [](const fs::path& r) { return reemplazar_archivo(r, "nuevo"); },
         [](const fs::path& r) { prueba::escribir_archivo(r, "viejo"); }, std::nullopt, {"destino"}},
        {"reemplazar sin carpeta", [](const fs::path& r) { return reemplazar_archivo(r / "x", "nuevo"); },
         [](const fs::path&) {}, "No such file or directory", {}},
        {"reemplazar una carpeta llena", [](const fs::path& r) { return reemplazar_archivo(r, "nuevo"); },
         [](const fs::path& r) { prueba::escribir_archivo(r / "dentro", "x"); }, "Is a directory", {"destino"}},
        {"añadir a un archivo", [](const fs::path& r) { return anadir_a_archivo(r, "nuevo"); },
         [](const fs::path& r) { prueba::escribir_archivo(r, "viejo"); }, std::nullopt, {"destino"}},
        {"añadir sin carpeta", [](const fs::path& r) { return anadir_a_archivo(r / "x", "nuevo"); },
         [](const fs::path&) {}, "No such file or directory", {}},
        {"añadir a una carpeta", [](const fs::path& r) { return anadir_a_archivo(r, "nuevo"); },
         [](const fs::path& r) { fs::create_directories(r); }, "Is a directory", {"destino"}},
    };
    for (const auto& caso : casos) {
        prueba::CarpetaTemporal carpeta;
        const auto destino = carpeta.ruta() / "destino";
        caso.preparar(destino);
        EXPECT_EQ(prueba::fallo_de(caso.escribir(destino)), caso.fallo) << caso.nombre;
        EXPECT_EQ(nombres_en(carpeta.ruta()), caso.quedan) << caso.nombre;
    }
}

TEST(Escritura, ReemplazarDejaElArchivoEnteroYPrivadoSiSePide) {
    prueba::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / "sesion.dat";
    ASSERT_TRUE(reemplazar_archivo(ruta, "uno", true));
    ASSERT_TRUE(anadir_a_archivo(ruta, " dos"));
    EXPECT_EQ(prueba::leer_archivo(ruta), "uno dos");
    struct stat datos {};
    ASSERT_EQ(::stat(ruta.c_str(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace tkvl::plataforma

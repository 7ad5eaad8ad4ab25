/*
 * Checks how the launcher reads its command line, how it picks the API base address, and what a
 * report run leaves on disk. The first two are tables of cases passed straight to
 * leer_linea_comandos and elegir_base_api. The report tests start the real program through a shell
 * inside a temporary folder, then look at its exit code and at the files it left there. The
 * reports are compared with one fixed text, so a change to a value or to the layout must be made
 * there too.
 */
#include "aplicacion/inicio.hpp"

#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace tkvl {
namespace {

// The word after --comprobar is taken as the file name whatever it looks like, so --comprobar
// --oculto gives a report called --oculto and leaves oculto false. Switches match whole and by
// case, and the first --comprobar wins.
TEST(LineaComandos, Interruptores) {
    const struct {
        const char* nombre;
        std::vector<std::string> argumentos;
        std::optional<std::string> informe;
        bool oculto;
    } casos[] = {
        {"nada", {"tkvl"}, std::nullopt, false},
        {"oculto", {"tkvl", "--oculto"}, std::nullopt, true},
        {"oculto en cualquier sitio", {"tkvl", "x", "--oculto", "y"}, std::nullopt, true},
        {"comprobar al final", {"tkvl", "--comprobar"}, "comprobar.json", false},
        {"comprobar con nombre", {"tkvl", "--comprobar", "a.json"}, "a.json", false},
        {"comprobar seguido de oculto", {"tkvl", "--comprobar", "--oculto"}, "--oculto", false},
        {"dos comprobar", {"tkvl", "--comprobar", "uno", "--comprobar", "dos"}, "uno", false},
        {"mayúsculas", {"tkvl", "--OCULTO", "--Comprobar"}, std::nullopt, false},
        {"con igual", {"tkvl", "--oculto=1", "--comprobar=a"}, std::nullopt, false},
        {"prefijo", {"tkvl", "--ocul", "--comprobarx"}, std::nullopt, false},
        {"programa llamado como interruptor", {"--oculto"}, std::nullopt, true},
    };
    for (const auto& caso : casos) {
        const auto linea = leer_linea_comandos(caso.argumentos);
        EXPECT_EQ(linea.informe ? std::optional(linea.informe->string()) : std::nullopt, caso.informe) << caso.nombre;
        EXPECT_EQ(linea.oculto, caso.oculto) << caso.nombre;
    }
}

// An unset or empty variable falls back to the built-in value, but that choice comes before the
// slashes are cut: "///" counts as set and ends up empty.
TEST(BaseApi, EntornoYBarrasFinales) {
    const std::optional<std::string> integrada = "https://toravelkelvane.es";
    const struct {
        const char* nombre;
        std::optional<std::string> entorno;
        std::optional<std::string> integrada;
        std::string esperado;
    } casos[] = {
        {"sin variable", std::nullopt, integrada, "https://toravelkelvane.es"},
        {"variable vacía", "", integrada, "https://toravelkelvane.es"},
        {"variable", "http://127.0.0.1:3090", integrada, "http://127.0.0.1:3090"},
        {"una barra", "http://127.0.0.1:3090/", integrada, "http://127.0.0.1:3090"},
        {"dos barras", "http://127.0.0.1:3090//", integrada, "http://127.0.0.1:3090"},
        {"ruta con barra", "https://x.es/api/", integrada, "https://x.es/api"},
        {"solo barras", "///", integrada, ""},
        {"sin nada", std::nullopt, std::nullopt, ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(elegir_base_api(caso.entorno, caso.integrada), caso.esperado) << caso.nombre;
}

// The report as the real program writes it.
class InformeTest : public ::testing::Test {
protected:
    prueba::CarpetaTemporal carpeta;

    // Returns the program's exit code, or -1 when the shell did not end normally. Arguments are
    // only wrapped in single quotes, so none may contain one.
    int ejecutar(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno = {}) {
        std::string orden = "cd '" + carpeta.ruta().string() + "' && env";
        for (const auto& variable : entorno) orden += " '" + variable + "'";
        orden += " '" TKVL_LANZADOR "'";
        for (const auto& argumento : argumentos) orden += " '" + argumento + "'";
        // Kept in the same folder, so a test can check that the program printed nothing.
        orden += " >salida.txt 2>&1";
        const int estado = std::system(orden.c_str());
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
};

constexpr const char* informe_esperado =
    "{\n  \"version\": \"2.0.1\",\n  \"api\": \"https://toravelkelvane.es\",\n"
    "  \"conexion\": \"toravelkelvane.es:30120\",\n  \"claves\": 1,\n"
    "  \"identificador\": \"es.vexo.toravelkelvane.launcher\",\n  \"pruebas\": false\n}";

TEST_F(InformeTest, ByteAByteYSinTocarNadaMas) {
    const auto datos = carpeta.ruta() / "datos";
    // The report must show the built-in address although TKVL_API names another, and must come out
    // with DISPLAY empty.
    ASSERT_EQ(ejecutar({"--comprobar", "informe.json"},
                       {"APPDATA=" + datos.string(), "TKVL_API=http://127.0.0.1:9/", "DISPLAY="}),
              0);
    EXPECT_EQ(prueba::leer_archivo(carpeta.ruta() / "informe.json"), informe_esperado);
    EXPECT_FALSE(std::filesystem::exists(datos));  // no log, no settings
    EXPECT_EQ(prueba::leer_archivo(carpeta.ruta() / "salida.txt"), "");
}

TEST_F(InformeTest, NombresDelArchivo) {
    ASSERT_EQ(ejecutar({"--comprobar"}), 0);
    EXPECT_EQ(prueba::leer_archivo(carpeta.ruta() / "comprobar.json"), informe_esperado);
    ASSERT_EQ(ejecutar({"--comprobar", "--oculto"}), 0);
    EXPECT_EQ(prueba::leer_archivo(carpeta.ruta() / "--oculto"), informe_esperado);
}

TEST_F(InformeTest, SinPoderEscribirSaleConCero) {
    // A report that cannot be written still ends with exit code 0, and its missing folders are not
    // created.
    EXPECT_EQ(ejecutar({"--comprobar", "no/existe/informe.json"}), 0);
    EXPECT_FALSE(std::filesystem::exists(carpeta.ruta() / "no"));
}

}  // namespace
}  // namespace tkvl

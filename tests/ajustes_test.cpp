#include "nucleo/ajustes.hpp"

#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/registro.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tkvl {
namespace {

using prueba::escribir_archivo;
using prueba::leer_archivo;

const std::vector<std::string> claves_por_defecto = {
    "cerrarAlConectar", "bandeja",           "inicioWindows",        "avisos",          "versionesPrueba", "servidorPruebas",
    "modoDesarrollador", "desarrolladorVisible", "novedadesVistas", "avisoVisto",      "bandejaExplicada"};

// Both stores write "<file>.<pid>.tmp" beside the file, then rename it.
std::filesystem::path ruta_temporal(std::filesystem::path archivo) {
    archivo += "." + std::to_string(::getpid()) + ".tmp";
    return archivo;
}

std::vector<std::string> claves(const Ajustes& ajustes) {
    std::vector<std::string> lista;
    for (const auto& [clave, valor] : ajustes.items()) lista.push_back(clave);
    return lista;
}

class AjustesTest : public ::testing::Test {
protected:
    prueba::EntornoPrueba entorno;
    std::filesystem::path archivo() const { return entorno.datos() / "ajustes.json"; }
};

TEST_F(AjustesTest, SinArchivoDaLosOnceValoresPorDefectoYNoLoCrea) {
    const Ajustes ajustes = leer_ajustes();
    EXPECT_EQ(claves(ajustes), claves_por_defecto);
    EXPECT_EQ(ajustes["cerrarAlConectar"], true);
    EXPECT_EQ(ajustes["inicioWindows"], false);
    EXPECT_EQ(ajustes["novedadesVistas"], 0);
    EXPECT_EQ(ajustes["avisoVisto"], "");
    EXPECT_FALSE(std::filesystem::exists(archivo()));
    // The defaults text is exactly the file format of the defaults.
    EXPECT_EQ(imprimir_json(ajustes_por_defecto()),
              "{\n  \"cerrarAlConectar\": true,\n  \"bandeja\": true,\n  \"inicioWindows\": false,\n"
              "  \"avisos\": true,\n  \"versionesPrueba\": false,\n  \"servidorPruebas\": false,\n"
              "  \"modoDesarrollador\": false,\n  \"desarrolladorVisible\": false,\n  \"novedadesVistas\": 0,\n"
              "  \"avisoVisto\": \"\",\n  \"bandejaExplicada\": false\n}");
}

TEST_F(AjustesTest, ArchivosQueSeLeenComoLosValoresPorDefecto) {
    const struct {
        const char* nombre;
        std::string contenido;
    } casos[] = {
        {"arreglo", "[]"}, {"true", "true"}, {"null", "null"}, {"texto", "no es json"},
        {"no UTF-8", "{\"avisoVisto\": \"\xff\xfe\"}"}, {"vacío", ""}, {"cortado", "{\"bandeja\": fal"},
    };
    for (const auto& caso : casos) {
        escribir_archivo(archivo(), caso.contenido);
        EXPECT_EQ(leer_ajustes(), ajustes_por_defecto()) << caso.nombre;
    }
}

TEST_F(AjustesTest, VariasMarcasDeOrdenDelanteSeQuitan) {
    escribir_archivo(archivo(), "\xEF\xBB\xBF\xEF\xBB\xBF{\"avisos\": false}");
    EXPECT_EQ(leer_ajustes()["avisos"], false);
}

TEST_F(AjustesTest, ValoresDeOtraClaseSeConservanYAjusteBoolSoloCuentaTrue) {
    escribir_archivo(archivo(), R"({"bandeja": "no", "avisos": 1, "inicioWindows": true})");
    EXPECT_EQ(leer_ajustes()["bandeja"], "no");
    EXPECT_FALSE(ajuste_bool("bandeja"));
    EXPECT_FALSE(ajuste_bool("avisos"));
    EXPECT_TRUE(ajuste_bool("inicioWindows"));
    EXPECT_FALSE(ajuste_bool("noExiste"));
    EXPECT_EQ(guardar_ajustes(Json{{"bandeja", true}})["bandeja"], true);
}

TEST_F(AjustesTest, ClavesAjenasVanDetrasYSobrevivenAlGuardar) {
    escribir_archivo(archivo(), R"({"extra": 1, "avisos": false})");
    auto esperadas = claves_por_defecto;
    esperadas.push_back("extra");
    EXPECT_EQ(claves(leer_ajustes()), esperadas);
    EXPECT_EQ(leer_ajustes()["avisos"], false);
    guardar_ajustes(Json{{"bandeja", false}});
    const std::string texto = leer_archivo(archivo());
    EXPECT_NE(texto.find("\"bandejaExplicada\": false,\n  \"extra\": 1\n}"), std::string::npos) << texto;
}

TEST_F(AjustesTest, CambiosQueSeAceptanYQueNo) {
    const struct {
        const char* nombre;
        Json cambios;
        const char* clave;
        Json esperado;
    } casos[] = {
        {"bool por número", {{"bandeja", 1}}, "bandeja", true},
        {"bool por null", {{"bandeja", nullptr}}, "bandeja", true},
        {"clave nueva", {{"nuevo", true}}, "nuevo", nullptr},
        {"número con decimales", {{"novedadesVistas", 1.5}}, "novedadesVistas", 1.5},
        {"número negativo", {{"novedadesVistas", -7}}, "novedadesVistas", -7},
        {"número por texto", {{"novedadesVistas", "5"}}, "novedadesVistas", 0},
        {"texto", {{"avisoVisto", "hola"}}, "avisoVisto", "hola"},
        {"objeto por bool", {{"avisos", Json::object()}}, "avisos", true},
    };
    for (const auto& caso : casos) {
        std::filesystem::remove(archivo());
        const Ajustes resultado = guardar_ajustes(caso.cambios);
        const Json obtenido = resultado.contains(caso.clave) ? resultado[caso.clave] : Json();
        EXPECT_EQ(obtenido, caso.esperado) << caso.nombre;
        EXPECT_EQ(leer_ajustes(), resultado) << caso.nombre;  // always rewritten
        EXPECT_TRUE(std::filesystem::exists(archivo())) << caso.nombre;
    }
}

TEST_F(AjustesTest, LaListaDeLaPaginaDejaFueraLasClavesDelNucleo) {
    const Json cambios = {{"avisoVisto", "x"}, {"bandejaExplicada", true}};
    auto con_lista = guardar_ajustes(cambios, ajustes_permitidos);
    EXPECT_EQ(con_lista["avisoVisto"], "");
    EXPECT_EQ(con_lista["bandejaExplicada"], false);
    auto sin_lista = guardar_ajustes(cambios);
    EXPECT_EQ(sin_lista["avisoVisto"], "x");
    EXPECT_EQ(sin_lista["bandejaExplicada"], true);
}

TEST_F(AjustesTest, CambiosQueNoSonObjetoNoCambianNadaPeroReescriben) {
    for (const Json& cambios : {Json::array({1}), Json("bandeja"), Json(nullptr)}) {
        std::filesystem::remove(archivo());
        EXPECT_EQ(guardar_ajustes(cambios), ajustes_por_defecto());
        EXPECT_TRUE(std::filesystem::exists(archivo()));
    }
}

TEST_F(AjustesTest, FormatoDelArchivo) {
    guardar_ajustes(Json{{"avisoVisto", "Día «uno»\t\"dos\""}});
    const std::string texto = leer_archivo(archivo());
    EXPECT_TRUE(texto.starts_with("{\n  \"cerrarAlConectar\": true,\n"));
    EXPECT_TRUE(texto.ends_with("\n}"));
    EXPECT_NE(texto.find("  \"avisoVisto\": \"Día «uno»\\t\\\"dos\\\"\",\n"), std::string::npos) << texto;
}

TEST_F(AjustesTest, UnaEscrituraFallidaDejaElArchivoAnteriorIntacto) {
    guardar_ajustes(Json{{"bandeja", false}});
    const std::string antes = leer_archivo(archivo());
    // A folder in the temporary file's place: the new file cannot be made, whatever our rights.
    ASSERT_TRUE(std::filesystem::create_directory(ruta_temporal(archivo())));
    const Ajustes resultado = guardar_ajustes(Json{{"avisos", false}});
    EXPECT_EQ(resultado["avisos"], false);  // the merged record is still given back
    EXPECT_EQ(leer_archivo(archivo()), antes);
}

// What the store would not read back is never written: the file on disk stays whole.
TEST_F(AjustesTest, UnRegistroMayorQueElLimiteDeLecturaNoSeEscribe) {
    const std::string ajeno(limite_archivo_ajustes - 1000, 'a');
    escribir_archivo(archivo(), imprimir_json(Json{{"bandeja", false}, {"ajeno", ajeno}}));
    const std::string antes = leer_archivo(archivo());
    ASSERT_EQ(leer_ajustes()["ajeno"], ajeno);

    const auto resultado = guardar_ajustes_comprobando(Json{{"avisoVisto", std::string(2000, 'b')}}, std::nullopt);
    EXPECT_FALSE(resultado.guardado);
    EXPECT_EQ(resultado.ajustes["avisoVisto"], std::string(2000, 'b'));
    EXPECT_EQ(leer_archivo(archivo()), antes);
    EXPECT_EQ(leer_ajustes()["bandeja"], false);
}

TEST_F(AjustesTest, NingunaLecturaVeUnArchivoAMedias) {
    std::atomic<bool> parar{false};
    std::atomic<int> malas{0};
    std::thread lector([&] {
        while (!parar)
            if (leer_ajustes()["avisoVisto"].get<std::string>().size() % 1000 != 0) ++malas;
    });
    for (int i = 1; i <= 200; ++i) guardar_ajustes(Json{{"avisoVisto", std::string(1000 * (i % 7), 'a')}});
    parar = true;
    lector.join();
    EXPECT_EQ(malas, 0);
}

TEST_F(AjustesTest, InicioConWindowsEscribeYBorraElValor) {
    const auto leer = [] {
        auto clave = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, false);
        return clave ? (*clave)->leer_texto(identidad::identificador) : std::nullopt;
    };
    sincronizar_inicio_windows(false);  // nothing there: no log line
    EXPECT_FALSE(std::filesystem::exists(entorno.datos() / "launcher.log"));
    EXPECT_EQ(leer(), std::nullopt);

    sincronizar_inicio_windows(true);
    sincronizar_inicio_windows(true);
    EXPECT_EQ(leer(), "\"" + ruta_ejecutable().string() + "\" --oculto");
    EXPECT_EQ(texto_inicio_windows(), *leer());

    sincronizar_inicio_windows(false);
    EXPECT_EQ(leer(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(entorno.datos() / "launcher.log"));
}

// Regression: a launcher run from a folder whose name is not UTF-8 stored the entry with
// U+FFFD in the path, pointing to no file, and nothing said so.
TEST_F(AjustesTest, LaEntradaDeInicioEsExactaONoSeEscribe) {
    const auto leer = [] {
        auto clave = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, false);
        return clave ? (*clave)->leer_texto(identidad::identificador) : std::nullopt;
    };
    const auto ejecutar_desde = [&](const std::string& carpeta) {
        const auto programa = entorno.raiz() / carpeta / "inicio-windows";
        std::filesystem::create_directories(programa.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TKVL_DIR_BINARIOS) / "inicio-windows", programa);
        const pid_t hijo = ::fork();
        if (hijo == 0) {
            ::execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << carpeta;
        return programa;
    };
    const auto programa = ejecutar_desde("año");
    EXPECT_EQ(leer(), "\"" + programa.string() + "\" --oculto");
    sincronizar_inicio_windows(false);

    ejecutar_desde("carpeta-\xff");
    EXPECT_EQ(leer(), std::nullopt);
    EXPECT_NE(leer_archivo(entorno.datos() / "launcher.log").find("arranque con Windows: "), std::string::npos);
}

TEST_F(AjustesTest, UnFalloDelRegistroSeAnotaEnElLog) {
    sincronizar_inicio_windows(true);
    sincronizar_inicio_windows(false);
    // A folder in the store's temporary file's place: the next write fails and is logged.
    ASSERT_TRUE(std::filesystem::create_directory(ruta_temporal(entorno.registro())));
    sincronizar_inicio_windows(true);
    EXPECT_NE(leer_archivo(entorno.datos() / "launcher.log").find("arranque con Windows: "), std::string::npos);
}

}  // namespace
}  // namespace tkvl

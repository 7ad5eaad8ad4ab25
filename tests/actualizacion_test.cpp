#include "actualizador/estado.hpp"

#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tkvl {
namespace {

// A copy of this program started with this variable prints the initial record and
// stops before any test: whether it is "installed" depends on where the copy lies.
const bool informe_inicial = [] {
    if (std::getenv("TKVL_PRUEBA_ESTADO_INICIAL")) {
        std::fputs(json_compacto(estado_inicial_actualizacion()).c_str(), stdout);
        std::fflush(stdout);
        std::_Exit(0);
    }
    return false;
}();

std::string registro_en_copia(bool con_desinstalador) {
    const prueba::CarpetaTemporal carpeta;
    const auto copia = carpeta.ruta() / "toravel-kelvane-launcher";
    std::filesystem::copy_file("/proc/self/exe", copia);
    std::filesystem::permissions(copia, std::filesystem::perms::owner_all);
    if (con_desinstalador) prueba::escribir_archivo(carpeta.ruta() / "uninstall.exe", "");
    const std::string orden = "TKVL_PRUEBA_ESTADO_INICIAL=1 '" + copia.string() + "'";
    FILE* salida = ::popen(orden.c_str(), "r");
    if (!salida) return "";
    std::string texto;
    char trozo[256];
    while (const auto leidos = std::fread(trozo, 1, sizeof trozo, salida)) texto.append(trozo, leidos);
    ::pclose(salida);
    return texto;
}

TEST(EstadoActualizacion, InicialBuscandoInstaladoYManualPortable) {
    EXPECT_EQ(registro_en_copia(true), R"({"estado":"buscando"})");
    EXPECT_EQ(registro_en_copia(false), R"({"estado":"manual"})");
}

std::vector<std::string> eventos_actualizacion() {
    std::vector<std::string> cargas;
    for (const auto& evento : prueba::app_doble().eventos()) {
        EXPECT_EQ(evento.ventana, "principal");
        if (evento.evento == "actualizacion") cargas.push_back(evento.json);
    }
    return cargas;
}

TEST(EstadoActualizacion, LosInformesSeFundenSinPerderClavesYSeEmiteElRegistroEntero) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        prueba::app_doble();
        // This test program lies beside no uninstall.exe: a portable copy.
        EXPECT_EQ(clonar_actualizacion(), Json::parse(R"({"estado":"manual"})"));
        emitir_actualizacion(Json::parse(R"({"estado":"descargando","version":"2.0.2","porcentaje":0})"));
        emitir_actualizacion(Json::parse(R"({"porcentaje":40})"));
        emitir_actualizacion(Json::parse(R"({"estado":"manual"})"));
        emitir_actualizacion(Json::parse(R"(["estado","lista"])"));
        emitir_actualizacion(Json("lista"));

        const std::string final = R"({"estado":"manual","version":"2.0.2","porcentaje":40})";
        EXPECT_EQ(json_compacto(clonar_actualizacion()), final);
        EXPECT_EQ(eventos_actualizacion(), (std::vector<std::string>{
                                               R"({"estado":"descargando","version":"2.0.2","porcentaje":0})",
                                               R"({"estado":"descargando","version":"2.0.2","porcentaje":40})",
                                               final, final, final}));
    });
}

TEST(EstadoActualizacion, ComparaElEstadoExactoYSoloSiEsTexto) {
    prueba::app_doble();
    EXPECT_TRUE(estado_actualizacion({"al-dia", "manual"}));
    EXPECT_FALSE(estado_actualizacion({"lista"}));
    EXPECT_FALSE(estado_actualizacion({}));
    emitir_actualizacion(Json::parse(R"({"estado":"lista"})"));
    EXPECT_TRUE(estado_actualizacion({"lista"}));
    EXPECT_FALSE(estado_actualizacion({"Lista", "lista ", "al-dia", "manual"}));
    emitir_actualizacion(Json::parse(R"({"estado":5})"));
    EXPECT_FALSE(estado_actualizacion({"lista", "5"}));
    emitir_actualizacion(Json::parse(R"({"estado":["lista"]})"));
    EXPECT_FALSE(estado_actualizacion({"lista"}));
}

}  // namespace
}  // namespace tkvl

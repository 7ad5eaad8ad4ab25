#include "comunidad/avisos.hpp"

#include "nucleo/ajustes.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

class AvisosTest : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        ASSERT_FALSE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
    }
    std::string log() const { return prueba::leer_archivo(entorno.datos() / "launcher.log"); }

    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
};

TEST_F(AvisosTest, AvisarPasaPorElHiloPrincipalYAlPulsarTraeLaVentana) {
    avisar("Título <&>", "Cuerpo «con» acentos…");
    EXPECT_EQ(doble.trabajos_principal(), 1);
    const auto avisos = doble.notificaciones();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].titulo, "Título <&>");
    EXPECT_EQ(avisos[0].cuerpo, "Cuerpo «con» acentos…");
    EXPECT_TRUE(doble.ventana_doble("principal")->operaciones().empty());
    ASSERT_TRUE(avisos[0].al_activar);
    avisos[0].al_activar();
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(),
              (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
    EXPECT_EQ(log(), "");
}

TEST_F(AvisosTest, UnAvisoRechazadoDejaUnaLineaEnElLog) {
    doble.fallar_notificaciones("sin servicio de avisos");
    avisar("a", "b");
    EXPECT_TRUE(doble.notificaciones().empty());
    EXPECT_NE(log().find(" aviso de Windows: sin servicio de avisos\n"), std::string::npos) << log();
}

TEST_F(AvisosTest, ElAvisoDeActualizacionSigueAlAjusteAvisos) {
    const struct {
        const char* ajustes;
        bool avisa;
    } casos[] = {{"{}", true}, {R"({"avisos": false})", false}, {R"({"avisos": "true"})", false}};
    for (const auto& caso : casos) {
        SetUp();
        prueba::escribir_archivo(entorno.datos() / "ajustes.json", caso.ajustes);
        avisar_actualizado("La versión 2.1.0 se instalará al cerrar el launcher.");
        const auto avisos = doble.notificaciones();
        ASSERT_EQ(avisos.size(), caso.avisa ? 1u : 0u) << caso.ajustes;
        if (caso.avisa) {
            EXPECT_EQ(avisos[0].titulo, "Launcher actualizado");
            EXPECT_EQ(avisos[0].cuerpo, "La versión 2.1.0 se instalará al cerrar el launcher.");
        }
    }
}

}  // namespace
}  // namespace tkvl

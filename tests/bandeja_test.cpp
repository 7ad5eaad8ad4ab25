/*
 * Checks the tray icon: its status text, its tooltip, its seven-entry menu and what clicks and
 * menu choices do. The texts and the menu are built from state shared by the whole process, namely
 * the cached server status and the connect address, together with the saved settings and the
 * presence of FiveM on disk. Tests change one of these, rebuild or refresh the menu, and read the
 * result from it or from the application double. The double and the cached status are reset before
 * each test.
 */
#include "aplicacion/bandeja.hpp"

#include "aplicacion/arranque.hpp"
#include "compartido/api.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

using plataforma::EntradaMenu;
using plataforma::EventoBandeja;

// nullopt removes the whole cache, while a JSON null keeps a cache whose status is null. The lock
// is held until the function returns, so callers must not already hold it.
void fijar_estado(std::optional<Json> estado) {
    auto datos = bloquear_estado_datos();
    if (estado) datos->cache = CacheWeb{Json::object(), *estado, Json::array(), 1};
    else datos->cache.reset();
}

class BandejaTest : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        fijar_estado(std::nullopt);
        ASSERT_TRUE(doble.crear_ventana(parametros_principal(), {}));
    }
    // Not part of SetUp, because one test needs to refresh while there is no icon.
    void con_bandeja() { ASSERT_TRUE(doble.crear_bandeja({"bandeja", "", {}, menu_bandeja, clic_bandeja})); }
    // Returns a reference into the given menu. When the menu is a temporary it lives until the end
    // of the full expression, so the field must be read in that same expression. A missing id
    // throws, which GoogleTest reports as a failure.
    const EntradaMenu& entrada(const plataforma::Menu& menu, std::string_view id) {
        for (const auto& e : menu)
            if (e.id == id) return e;
        throw std::runtime_error("no hay entrada " + std::string(id));
    }

    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
};

TEST_F(BandejaTest, TextoDeValor) {
    // Texts come out without quotes, and every other kind in its JSON form. The text 57 and the
    // number 57 therefore look the same.
    const struct {
        Json valor;
        const char* texto;
    } casos[] = {
        {"57", "57"}, {57, "57"}, {1.5, "1.5"}, {true, "true"}, {nullptr, "null"},
        {Json::array({1, "a"}), "[1,\"a\"]"}, {Json{{"a", 1}}, "{\"a\":1}"}, {"", ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(texto_de_valor(caso.valor), caso.texto) << caso.valor.dump();
}

TEST_F(BandejaTest, TextoDeEstado) {
    // Situations are matched with exact case, so En-Linea counts as unknown. A missing maximum is
    // written as null, giving 57/null, and a player count sent as text reads like a number.
    const struct {
        const char* nombre;
        std::optional<Json> estado;
        const char* texto;
    } casos[] = {
        {"sin datos", std::nullopt, "Estado no disponible"},
        {"estado null", Json(nullptr), "Estado no disponible"},
        {"en línea", Json{{"situacion", "en-linea"}, {"jugadores", 57}, {"maximo", 128}},
         "En línea · 57/128 jugadores"},
        {"sin máximo", Json{{"situacion", "en-linea"}, {"jugadores", 57}}, "En línea · 57/null jugadores"},
        {"jugadores como texto", Json{{"situacion", "en-linea"}, {"jugadores", "57"}, {"maximo", 128}},
         "En línea · 57/128 jugadores"},
        {"apagado", Json{{"situacion", "apagado"}}, "Apagado"},
        {"reiniciando", Json{{"situacion", "reiniciando"}}, "Reiniciando"},
        {"mantenimiento", Json{{"situacion", "mantenimiento"}}, "Mantenimiento"},
        {"otras mayúsculas", Json{{"situacion", "En-Linea"}}, "Sin respuesta"},
        {"desconocido", Json{{"situacion", "caido"}}, "Sin respuesta"},
        {"no es texto", Json{{"situacion", 1}}, "Sin respuesta"},
        {"sin situación", Json::object(), "Sin respuesta"},
        {"no es objeto", Json::array(), "Sin respuesta"},
    };
    for (const auto& caso : casos) {
        fijar_estado(caso.estado);
        EXPECT_EQ(texto_estado_bandeja(), caso.texto) << caso.nombre;
    }
    // Uses the status left by the last case, an empty list.
    EXPECT_EQ(tooltip_bandeja(), "Toravel Kelvane Launcher\nSin respuesta");
}

TEST_F(BandejaTest, ElMenuTieneSusSieteEntradasEnOrden) {
    fijar_estado(Json{{"situacion", "apagado"}});
    const auto menu = construir_menu_bandeja();
    using T = EntradaMenu::Tipo;
    // Separators have no id or text but still count as active, so the flag is compared for them
    // too.
    const struct {
        T tipo;
        const char* id;
        const char* texto;
        bool activa;
    } esperadas[] = {
        {T::elemento, "estado", "Apagado", false},
        {T::separador, "", "", true},
        {T::elemento, "abrir", "Abrir el launcher", true},
        // FiveM is not installed in the test folders.
        {T::elemento, "entrar", "Entrar a la ciudad", false},
        {T::separador, "", "", true},
        {T::casilla, "avisos", "Avisos de Windows", true},
        {T::elemento, "salir", "Salir", true},
    };
    // Stops here on a different size, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(menu.size(), std::size(esperadas));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].tipo, esperadas[i].tipo) << i;
        EXPECT_EQ(menu[i].id, esperadas[i].id) << i;
        EXPECT_EQ(menu[i].texto, esperadas[i].texto) << i;
        EXPECT_EQ(menu[i].activa, esperadas[i].activa) << i;
    }
    EXPECT_TRUE(entrada(menu, "avisos").marcada);
}

TEST_F(BandejaTest, EntrarSeActivaEnCuantoFivemEstaInstalado) {
    EXPECT_FALSE(entrada(construir_menu_bandeja(), "entrar").activa);
    // An empty file is enough, so the entry depends on the file being there and not on its
    // content. The menu is built anew for each check.
    prueba::escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "");
    EXPECT_TRUE(entrada(construir_menu_bandeja(), "entrar").activa);
    // Without a connect address it stays greyed out.
    bloquear_estado_datos()->conexion.reset();
    EXPECT_FALSE(entrada(construir_menu_bandeja(), "entrar").activa);
}

TEST_F(BandejaTest, AvisosGuardaLoContrarioDeLoGuardadoYRehaceElMenu) {
    con_bandeja();
    // The text "no" is not a boolean: the box shows unchecked, and toggling stores true. What is
    // saved is the opposite of what the menu showed, as a real boolean.
    const struct {
        const char* nombre;
        const char* ajustes;
        bool marcada_antes;
        bool guardado;
    } casos[] = {
        {"activados", R"({"avisos": true})", true, false},
        {"desactivados", R"({"avisos": false})", false, true},
        {"texto", R"({"avisos": "no"})", false, true},
    };
    for (const auto& caso : casos) {
        prueba::escribir_archivo(entorno.datos() / "ajustes.json", caso.ajustes);
        EXPECT_EQ(entrada(construir_menu_bandeja(), "avisos").marcada, caso.marcada_antes) << caso.nombre;
        doble.bandeja("bandeja")->al_menu("avisos");
        EXPECT_EQ(leer_ajustes()["avisos"], caso.guardado) << caso.nombre;
        // Reads the menu now held by the icon, not a newly built one, to prove that the handler
        // replaced it.
        EXPECT_EQ(entrada(doble.bandeja("bandeja")->menu, "avisos").marcada, caso.guardado) << caso.nombre;
    }
}

TEST_F(BandejaTest, RefrescarCambiaTooltipYMenuSoloSiHayIcono) {
    refrescar_bandeja();
    // With no icon present the refresh must not even attempt a change.
    EXPECT_EQ(doble.cambios_bandeja(), 0);

    con_bandeja();
    fijar_estado(Json{{"situacion", "reiniciando"}});
    refrescar_bandeja();
    const auto bandeja = doble.bandeja("bandeja");
    EXPECT_EQ(bandeja->tooltip, "Toravel Kelvane Launcher\nReiniciando");
    ASSERT_EQ(bandeja->menu.size(), 7u);
    EXPECT_EQ(bandeja->menu[0].texto, "Reiniciando");
}

TEST_F(BandejaTest, SoloElClicIzquierdoAlSoltarTraeLaVentana) {
    using T = EventoBandeja::Tipo;
    using B = EventoBandeja::Boton;
    // The third value of an event tells release from press. The double click and the pointer
    // entering also carry the left button and true, so the event type has to be checked along with
    // the button.
    const struct {
        const char* nombre;
        EventoBandeja evento;
        bool muestra;
    } casos[] = {
        {"izquierdo al soltar", {T::clic, B::izquierdo, true}, true},
        {"izquierdo al pulsar", {T::clic, B::izquierdo, false}, false},
        {"derecho", {T::clic, B::derecho, true}, false},
        {"central", {T::clic, B::central, true}, false},
        {"doble clic", {T::doble_clic, B::izquierdo, true}, false},
        {"el puntero entra", {T::entrar, B::izquierdo, true}, false},
    };
    for (const auto& caso : casos) {
        // Each case needs a window with no recorded operations, as the check is whether the list
        // is empty.
        SetUp();
        clic_bandeja(caso.evento);
        EXPECT_EQ(!doble.ventana_doble("principal")->operaciones().empty(), caso.muestra) << caso.nombre;
    }
    SetUp();
    menu_bandeja("abrir");
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(),
              (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
}

TEST_F(BandejaTest, EntradasSinEfecto) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        con_bandeja();
        for (const char* id : {"estado", "otra", ""}) menu_bandeja(id);
        EXPECT_TRUE(doble.ventana_doble("principal")->operaciones().empty());
        EXPECT_FALSE(doble.codigo_salida());
        EXPECT_FALSE(saliendo());
    });
}

TEST_F(BandejaTest, SalirTerminaAunqueLaBandejaEsteActiva) {
    con_bandeja();
    menu_bandeja("salir");
    // Code 0 is a requested exit; the value is empty as long as nobody has asked to leave.
    EXPECT_EQ(doble.codigo_salida(), 0);
    EXPECT_TRUE(saliendo());
}

}  // namespace
}  // namespace tkvl

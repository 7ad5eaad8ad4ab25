#include "comunidad/enlaces.hpp"
#include "nucleo/ventana.hpp"

#include "compartido/api.hpp"
#include "nucleo/comun.hpp"
#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkvl {
namespace {

TEST(VentanaPrincipal, AntesDeLaAppDetieneElPrograma) {
    EXPECT_DEATH(ventana_principal(), "la app aún no ha arrancado");
    EXPECT_DEATH(mostrar_ventana(), "la app aún no ha arrancado");
}

TEST(VentanaPrincipal, SinVentanaNoHaceNadaYConEllaDesminimizaMuestraYEnfoca) {
    auto& doble = prueba::app_doble();
    doble.reiniciar();
    EXPECT_EQ(ventana_principal(), nullptr);
    EXPECT_FALSE(ventana_visible());
    mostrar_ventana();

    plataforma::ParametrosVentana otra;
    otra.etiqueta = "otra";
    ASSERT_TRUE(doble.crear_ventana(otra, {}));
    EXPECT_EQ(ventana_principal(), nullptr);

    plataforma::ParametrosVentana principal;
    principal.etiqueta = "principal";
    principal.visible = false;
    ASSERT_TRUE(doble.crear_ventana(principal, {}));
    const auto ventana = doble.ventana_doble("principal");
    EXPECT_EQ(ventana_principal(), ventana);
    EXPECT_FALSE(ventana_visible());
    mostrar_ventana();
    EXPECT_EQ(ventana->operaciones(), (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
    EXPECT_TRUE(ventana_visible());
    EXPECT_TRUE(doble.ventana_doble("otra")->operaciones().empty());
}

TEST(UrlPropia, SoloLaPaginaDelEsquemaPropioEnLocalhost) {
    const struct {
        const char* url;
        bool propia;
    } casos[] = {
        {"tkvl://localhost/index.html", true},
        {"tkvl://localhost/", true},
        {"TKVL://localhost/index.html#inicio", true},
        {"tkvl://LOCALHOST/index.html", true},
        {"tkvl://localhost", true},
        {"tkvl://localhost?x=1", true},
        {"tkvl://otra/index.html", false},
        {"tkvl://localhost.example.org/", false},
        {"tkvl://localhost:8080/", false},
        {"tkvl://usuario@localhost/", false},
        {"tkvl:///index.html", false},
        {"tkvl:index.html", false},
        {"tkvlx://localhost/", false},
        {"https://localhost/index.html", false},
        {"http://tauri.localhost/", false},
        {"https://toravelkelvane.es/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& caso : casos) EXPECT_EQ(url_propia(caso.url), caso.propia) << caso.url;
}

// Runs before the base is set in this program: without a base nothing may leave.
TEST(EnlacePermitido, SinBaseDeLaWebNingunoSale) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        ASSERT_EQ(base_api(), "");
        bloquear_estado_datos()->enlaces = {"https://tienda.example.org/oferta"};
        for (const char* url : {"https://toravelkelvane.es/", "https://discord.gg/toravel", "https://tienda.example.org/oferta"})
            EXPECT_FALSE(enlace_permitido(url)) << url;
        bloquear_estado_datos()->enlaces.clear();
    });
}

TEST(EnlacePermitido, OrigenDeLaWebHostsFijosYEnlacesPublicados) {
    fijar_base_api("https://toravelkelvane.es");
    bloquear_estado_datos()->enlaces = {"https://tienda.example.org/oferta", "https://www.discord.gg/evento",
                                        "http://viejo.example.org/", "wss://toravelkelvane.es/chat",
                                        "https://tienda.example.org/con blanco", "https://tienda.example.org/\tfila"};
    const struct {
        const char* nombre;
        const char* url;
        bool permitido;
    } casos[] = {
        {"web por https", "https://toravelkelvane.es/normas", true},
        {"web con el puerto por defecto escrito", "https://toravelkelvane.es:443/faq", true},
        {"web con el host en mayúsculas", "https://TORAVELKELVANE.ES/", true},
        {"web por http", "http://toravelkelvane.es/normas", false},
        {"web en otro puerto", "https://toravelkelvane.es:8443/normas", false},
        {"web por wss, aunque esté publicado", "wss://toravelkelvane.es/chat", false},
        {"web por ws", "ws://toravelkelvane.es/", false},
        {"subdominio de la web", "https://www.toravelkelvane.es/", false},
        {"invitación del chat", "https://discord.gg/toravel", true},
        {"chat", "https://discord.com/channels/1", true},
        {"web de la plataforma", "https://fivem.net/", true},
        {"descargas de la plataforma", "https://runtime.fivem.net/client/FiveM.exe", true},
        {"host fijo en mayúsculas", "https://DISCORD.GG/toravel", true},
        {"host fijo por http", "http://discord.gg/toravel", false},
        {"subdominio de un host fijo", "https://evil.discord.gg/", false},
        {"host fijo como prefijo", "https://discord.gg.evil.example/", false},
        {"host fijo como usuario", "https://discord.gg@evil.example/", false},
        {"barra invertida que el navegador lee como barra", "https://evil.example\\@discord.gg/", false},
        {"blanco delante", " https://discord.gg/toravel", false},
        // A browser would drop or mend these; refused even when published, rather than
        // read one way here and another way there.
        {"publicado con un blanco", "https://tienda.example.org/con blanco", false},
        {"publicado con un tabulador", "https://tienda.example.org/\tfila", false},
        {"carácter de control en el host fijo", "https://discord.gg/\x01toravel", false},
        {"publicado, texto exacto", "https://tienda.example.org/oferta", true},
        {"publicado con barra final añadida", "https://tienda.example.org/oferta/", false},
        {"publicado en subdominio de un host fijo", "https://www.discord.gg/evento", true},
        {"publicado pero por http", "http://viejo.example.org/", false},
        {"correo", "mailto:staff@toravelkelvane.es", false},
        {"esquema propio", "tkvl://localhost/index.html", false},
        {"texto que no es una URL", "hola", false},
        {"vacío", "", false},
    };
    for (const auto& caso : casos) EXPECT_EQ(enlace_permitido(caso.url), caso.permitido) << caso.nombre;
}

}  // namespace
}  // namespace tkvl

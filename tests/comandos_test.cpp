/*
 * Hands fake calls to the dispatcher of the page's commands and checks the single answer of each,
 * together with what the command left behind: settings and session files, the start-up entry in
 * the registry, the tray, window operations and the requests a test web saw. The fixture resets
 * the application double and the shared data state before each test, and its helper waits for the
 * answer, so what a command does before answering can be checked at once; effects that come later
 * are waited for. Tests set up their state first, then call, then read back. The command names
 * used by the page's bridge script and the argument keys in a JSON file are also held to what the
 * program itself accepts.
 */
#include "interfaz/comandos.hpp"

#include "actualizador/estado.hpp"
#include "base/json.hpp"
#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/sesion.hpp"
#include "comunidad/datos.hpp"
#include "cuenta/entrada.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/configuracion.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/registro.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/navegador.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::LlamadaPrueba;

// The token the tests store as the session; signing out must send it back to the web as "Bearer "
// followed by this text.
const std::string& token = prueba::token_prueba;

// The key each command needs in its arguments, shared with the browser tests' fake shell;
// the dispatch test below holds it to what the handlers refuse.
std::map<std::string, std::string> claves_de_argumento() {
    std::ifstream archivo(std::filesystem::path(TKVL_DIR_PRUEBAS) / "soporte" / "argumentos.json");
    std::stringstream lectura;
    lectura << archivo.rdbuf();
    const auto documento = leer_json(lectura.str());
    EXPECT_TRUE(documento && documento->is_object());
    std::map<std::string, std::string> claves;
    // Tested again because an EXPECT does not stop the function: a text that is not a JSON object
    // gives a recorded failure and an empty map, not a read through an empty result.
    if (documento && documento->is_object())
        for (const auto& [comando, clave] : documento->items()) claves[comando] = clave.get<std::string>();
    return claves;
}

class ComandosTest : public ::testing::Test {
protected:
    // Both live outside the fixture and would carry one test's windows, events and account into
    // the next. The members below are already built when this runs.
    void SetUp() override {
        prueba::app_doble().reiniciar();
        prueba::reiniciar_estado_datos();
    }

    // Dispatches the call and waits for its one answer.
    static LlamadaPrueba llamar(std::string nombre, Json argumentos = Json::object()) {
        LlamadaPrueba llamada(std::move(nombre), std::move(argumentos));
        // These are EXPECTs, as the function returns a value. A call that failed is therefore
        // still handed back, and callers check valor() or rechazo() before they look inside.
        EXPECT_TRUE(despachar_comando(llamada.llamada()));
        EXPECT_TRUE(llamada.esperar());
        return llamada;
    }

    // Wraps the changes in the key the command demands and returns the settings it answers with.
    // With no value to return it gives a string, which equals no settings object and so fails the
    // comparisons that follow.
    static Json ajustes(Json cambios) {
        const auto llamada = llamar("ajustes", Json{{"cambios", std::move(cambios)}});
        return llamada.valor().value_or(Json("sin respuesta"));
    }

    // The command "ventana" acts on the window labelled "principal". The double is returned so
    // that a test can read the operations made on it.
    std::shared_ptr<prueba::VentanaDoble> crear_principal() {
        plataforma::ParametrosVentana parametros;
        parametros.etiqueta = "principal";
        EXPECT_TRUE(prueba::app_doble().crear_ventana(parametros, {}));
        return prueba::app_doble().ventana_doble("principal");
    }

    prueba::EntornoPrueba entorno;
    // Not owned by the fixture. Tests compare exact numbers of requests, so they count on finding
    // none from an earlier test.
    prueba::WebPrueba& web = prueba::web_en_marcha();
};

TEST_F(ComandosTest, CadaNombreLlegaASuManejadorYNingunOtroEsComando) {
    // The sign-in opens the browser and waits for it: a fake one, and a short wait.
    const prueba::NavegadorPrueba navegador;
    // With 100 ms for each limit the sign-in runs out of time, and that is the answer its row
    // expects. The limits outlast the test, so the longer ones are set again after the loop.
    fijar_limites_entrada(100ms, 100ms);
    // With a session and a FiveM folder (FiveM itself missing) every handler answers in
    // a way of its own, so a name handed to another command's handler shows here.
    std::filesystem::create_directories(entorno.localappdata() / "FiveM" / "FiveM.app");
    // Makes a check that the call was refused with a message holding the key between « and ». The
    // key is captured by value because the returned function outlives the parameter.
    const auto rechaza_sin = [](std::string clave) {
        return [clave](const LlamadaPrueba& llamada) {
            return llamada.rechazo() && llamada.rechazo()->find("«" + clave + "»") != std::string::npos;
        };
    };
    // Turns a condition on the answered value into one on the call. A refused call has no value,
    // so it gives false and como is not run.
    const auto responde = [](std::function<bool(const Json&)> como) {
        return [como](const LlamadaPrueba& llamada) { return llamada.valor() && como(*llamada.valor()); };
    };
    // Compares the whole object, so an additional key in the answer fails as well.
    const auto con_error = [&](std::string error) {
        return responde([error](const Json& valor) { return valor == Json{{"ok", false}, {"error", error}}; });
    };
    const auto de_la_cuenta = [](const Json& valor) { return miembro(miembro(valor, "usuario"), "nombre") == "Lucía Ferrer"; };
    // One row for each command, in the order of comandos_pagina, since the names are later
    // compared as a list. The calls carry no arguments, so a command that needs a key is expected
    // to refuse.
    const std::vector<std::pair<std::string, std::function<bool(const LlamadaPrueba&)>>> casos = {
        {"abrir", rechaza_sin("url")},
        {"actualizar", responde([](const Json& valor) { return valor.is_null(); })},
        {"ajustes", rechaza_sin("cambios")},
        {"conectar", con_error("No encontramos FiveM en este ordenador. Instálalo primero.")},
        {"cuenta_entrar", responde([](const Json& valor) {
             return miembro(valor, "error") == "Se ha pasado el tiempo para entrar. Prueba otra vez." &&
                    valor.contains("cuenta");
         })},
        {"cuenta_refrescar", responde(de_la_cuenta)},
        {"cuenta_salir", responde([](const Json& valor) { return valor == Json{{"ok", true}}; })},
        {"datos", responde([](const Json& valor) { return valor.contains("version") && valor.contains("portable"); })},
        {"fivem_carpeta", rechaza_sin("cual")},
        {"fivem_limpiar", responde([](const Json& valor) { return valor.contains("bytes"); })},
        {"fivem_mods", responde([](const Json& valor) { return valor.contains("archivos"); })},
        {"reporte", rechaza_sin("datos")},
        {"ventana", rechaza_sin("accion")},
    };
    // Views into the strings of casos, which is const and lives to the end of the test.
    std::vector<std::string_view> nombres;
    std::map<std::string, std::string> sin_clave;
    for (const auto& [nombre, esperada] : casos) {
        nombres.push_back(nombre);
        // Stored anew for each row because cuenta_salir deletes the session; the row after it
        // would otherwise start without one.
        guardar_sesion(token);
        LlamadaPrueba llamada(nombre);
        EXPECT_TRUE(despachar_comando(llamada.llamada())) << nombre;
        EXPECT_TRUE(llamada.esperar()) << nombre;
        // The wait above ends with the first answer. This pause leaves time for a wrong second
        // one, which veces() would count.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(llamada.veces(), 1) << nombre;
        EXPECT_TRUE(esperada(llamada)) << nombre << ": "
                                       << (llamada.valor() ? llamada.valor()->dump() : llamada.rechazo().value_or(""));
        std::string clave;
        // Collects the key from the refusal itself: "Falta el argumento «url» del comando
        // «abrir»." stores "url" under "abrir". The match covers the full text with the command's
        // name taken literally, so a refusal that names another command is not collected.
        if (llamada.rechazo() &&
            RE2::FullMatch(*llamada.rechazo(), "Falta el argumento «(.*)» del comando «" + RE2::QuoteMeta(nombre) + "»\\.", &clave))
            sin_clave[nombre] = clave;
    }
    // A command added to the catalogue gets its row here, and its argument's key in
    // soporte/argumentos.json.
    EXPECT_EQ(nombres, std::vector<std::string_view>(comandos_pagina.begin(), comandos_pagina.end()));
    // Equal in both directions: a key missing from the file fails, and so does an entry for a
    // command that refuses nothing. The five rows made with rechaza_sin must give the five
    // entries.
    EXPECT_EQ(sin_clave, claves_de_argumento());
    fijar_limites_entrada(300s, 10s);
    // Near misses in case, spaces, length and punctuation, plus names that are no page command.
    // The name has to match exactly, and the dispatcher returns false without answering the call
    // itself.
    for (const std::string nombre : {"Datos", "datos ", " datos", "DATOS", "dato", "datoss", "", "cuenta-salir",
                                     "cuenta_refrescarr", "fivem_carpetas", "escuchar", "arrastrar"}) {
        LlamadaPrueba llamada(nombre);
        EXPECT_FALSE(despachar_comando(llamada.llamada())) << nombre;
        EXPECT_EQ(llamada.veces(), 0) << nombre;
    }
    // The explicit length keeps the whole name: "datos", the NUL and "x" make 7. Built from the
    // literal alone, the string would stop at the NUL and become "datos", a real command.
    LlamadaPrueba con_nulo(std::string("datos\0x", 7));
    EXPECT_FALSE(despachar_comando(con_nulo.llamada()));
}

// The page reaches the commands only through its bridge; the capability grants the same
// names (see the configuration tests).
TEST(PuentePagina, NombraCadaComandoDelCatalogoYNingunOtro) {
    std::ifstream archivo(std::filesystem::path(TKVL_RAIZ_RECURSOS) / "ui" / "puente.js");
    // Stops here, as an unread script would otherwise look like a bridge that names no command.
    ASSERT_TRUE(archivo);
    std::stringstream lectura;
    lectura << archivo.rdbuf();
    const std::string texto = lectura.str();
    // A view into texto, moved past each match by FindAndConsume until none is left. Only a name
    // in single quotes right after "invocar(" is found, so the script has to write its calls that
    // way. The set absorbs a command invoked from several places.
    re2::StringPiece resto(texto);
    std::string nombre;
    std::set<std::string> pedidos;
    while (RE2::FindAndConsume(&resto, R"(invocar\('([^']*)')", &nombre)) pedidos.insert(nombre);
    EXPECT_EQ(pedidos, std::set<std::string>(comandos_pagina.begin(), comandos_pagina.end()));
}

TEST_F(ComandosTest, SinLaClaveDelArgumentoSeRechazaSinHacerNada) {
    for (const auto& [nombre, clave] : claves_de_argumento()) {
        // Keys are compared with their case: "URL" does not stand in for "url", nor "Cambios" for
        // "cambios".
        const auto llamada = llamar(nombre, Json{{"otra", 1}, {"URL", "x"}, {"Cambios", {}}});
        ASSERT_TRUE(llamada.rechazo()) << nombre;
        EXPECT_NE(llamada.rechazo()->find("«" + clave + "»"), std::string::npos) << *llamada.rechazo();
    }
    // The settings command did not even rewrite the file.
    EXPECT_FALSE(std::filesystem::exists(ruta_ajustes()));
    // Arguments that are not an object have no keys at all.
    EXPECT_TRUE(llamar("abrir", Json::array({"url"})).rechazo());
}

TEST_F(ComandosTest, AbrirConValoresQueNoSonEnlacesPermitidosRespondeNull) {
    // The key is present in each of these, even with a null value, so the command answers instead
    // of refusing.
    for (const Json& url : {Json(), Json(5), Json(true), Json::object(), Json("http://discord.gg/x"), Json("hola")}) {
        const auto llamada = llamar("abrir", Json{{"url", url}});
        // valor() holds nothing after a refusal, so this equality is met only by an answer that is
        // itself null.
        EXPECT_EQ(llamada.valor(), Json()) << url;
    }
}

TEST_F(ComandosTest, AbrirDaAlNavegadorSoloLosEnlacesPermitidos) {
    const prueba::NavegadorPrueba navegador;
    // The handle is a temporary, gone at the semicolon. Keeping it in a variable would hold on to
    // the state while the commands below need it.
    bloquear_estado_datos()->enlaces = {"https://tienda.example.org/oferta"};
    // Two of the five get through: the https discord.gg link and the one that equals the entry in
    // enlaces. A final slash makes it a different link, and http is turned down. The answer is
    // null for all five, so only the browser shows the difference.
    for (const char* url : {"https://evil.example/", "https://tienda.example.org/oferta/", "https://discord.gg/toravel",
                            "http://discord.gg/toravel", "https://tienda.example.org/oferta"})
        EXPECT_EQ(llamar("abrir", Json{{"url", url}}).valor(), Json()) << url;
    // Time for a link wrongly let through to reach the browser and spoil the comparison.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(navegador.esperar(2),
              (std::vector<std::string>{"https://discord.gg/toravel", "https://tienda.example.org/oferta"}));
}

TEST_F(ComandosTest, AjustesDeQuienNoEsTesterNoTocaLosDePrueba) {
    bloquear_estado_datos()->cuenta = Json{{"usuario", true}, {"area", {{"tester", false}}}};
    // A mixed change: the two tester settings are dropped while avisos, in the same call, is still
    // applied.
    const Json respuesta = ajustes(Json{{"versionesPrueba", true}, {"servidorPruebas", true}, {"avisos", false}});
    EXPECT_EQ(respuesta["versionesPrueba"], false);
    EXPECT_EQ(respuesta["servidorPruebas"], false);
    EXPECT_EQ(respuesta["avisos"], false);
    EXPECT_EQ(leer_ajustes(), respuesta);

    // The number 1 counts as being a tester, so the flag need not be a boolean.
    bloquear_estado_datos()->cuenta = Json{{"usuario", true}, {"area", {{"tester", 1}}}};
    const Json de_tester = ajustes(Json{{"versionesPrueba", true}, {"servidorPruebas", true}});
    EXPECT_EQ(de_tester["versionesPrueba"], true);
    EXPECT_EQ(de_tester["servidorPruebas"], true);
}

TEST_F(ComandosTest, OcultarLaOpcionDeDesarrolladorApagaElModo) {
    guardar_ajustes(Json{{"modoDesarrollador", true}, {"desarrolladorVisible", true}});
    // The rows run in order over one settings file, each starting from what the last one left.
    // Only a real false hides the option, and it wins over a modoDesarrollador of true in the same
    // call. The fourth row turns both on again so that the fifth can show false switching the mode
    // off by itself.
    const struct {
        const char* nombre;
        Json cambios;
        bool modo, visible;
    } casos[] = {
        {"visible null no cuenta", Json{{"desarrolladorVisible", nullptr}, {"modoDesarrollador", true}}, true, true},
        {"visible 0 no cuenta", Json{{"desarrolladorVisible", 0}}, true, true},
        {"visible false apaga el modo", Json{{"desarrolladorVisible", false}, {"modoDesarrollador", true}}, false, false},
        {"modo de nuevo", Json{{"modoDesarrollador", true}, {"desarrolladorVisible", true}}, true, true},
        {"visible false sin modo", Json{{"desarrolladorVisible", false}}, false, false},
    };
    for (const auto& caso : casos) {
        const Json respuesta = ajustes(caso.cambios);
        EXPECT_EQ(respuesta["modoDesarrollador"], caso.modo) << caso.nombre;
        EXPECT_EQ(respuesta["desarrolladorVisible"], caso.visible) << caso.nombre;
        EXPECT_EQ(leer_ajustes(), respuesta) << caso.nombre;
    }
}

TEST_F(ComandosTest, AjustesConCambiosNoValidosReescribeElArchivoYRefrescaLaBandeja) {
    plataforma::ParametrosBandeja bandeja;
    bandeja.id = "bandeja";
    ASSERT_TRUE(prueba::app_doble().crear_bandeja(bandeja));
    const Json por_defecto = ajustes_por_defecto();
    // Nothing here changes a setting: keys without effect, an unknown key, "false" as text, and
    // values that are not an object, among them an array holding a valid change. The command still
    // answers with the full settings.
    for (const Json& cambios : {Json{{"avisoVisto", "x"}, {"bandejaExplicada", true}, {"desconocida", 1}},
                                Json(5), Json("avisos"), Json(), Json::array({Json{{"avisos", false}}}),
                                Json{{"avisos", "false"}, {"novedadesVistas", true}}}) {
        // With the file gone, finding it afterwards proves that the command wrote it, and the
        // starting point is the defaults again.
        std::filesystem::remove(ruta_ajustes());
        // Only growth is asked for, so the number of tray changes per call is free to vary.
        const int cambios_antes = prueba::app_doble().cambios_bandeja();
        EXPECT_EQ(ajustes(cambios), por_defecto) << cambios;
        EXPECT_EQ(prueba::leer_archivo(ruta_ajustes()), imprimir_json(por_defecto)) << cambios;
        EXPECT_GT(prueba::app_doble().cambios_bandeja(), cambios_antes) << cambios;
    }
}

TEST_F(ComandosTest, InicioWindowsSoloSeSincronizaCuandoCambia) {
    // Reads the start-up entry from the user's registry key; empty when the key does not open or
    // has no such value.
    const auto valor_run = [] {
        auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, false);
        return apertura ? (*apertura)->leer_texto(identidad::identificador) : std::nullopt;
    };
    EXPECT_EQ(ajustes(Json{{"inicioWindows", true}})["inicioWindows"], true);
    EXPECT_EQ(valor_run(), texto_inicio_windows());

    // Already on: the value is not written again, even when it went missing.
    sincronizar_inicio_windows(false);
    // The setting was true and stays true, so the entry removed by hand must remain missing.
    ajustes(Json{{"inicioWindows", true}});
    EXPECT_FALSE(valor_run());

    ajustes(Json{{"inicioWindows", false}});
    EXPECT_FALSE(valor_run());
    // The opposite case: the setting is already off, so an entry put back by hand must survive a
    // second request to turn it off.
    sincronizar_inicio_windows(true);
    ajustes(Json{{"inicioWindows", false}});
    EXPECT_EQ(valor_run(), texto_inicio_windows());
}

TEST_F(ComandosTest, InicioWindowsNoSigueAUnGuardadoFallido) {
    // A folder where the settings file belongs: every save fails.
    std::filesystem::create_directories(ruta_ajustes());
    // The answer gives the setting as it stands, not as it was asked for. The entry must not
    // appear either, or the program would start with Windows while its settings say otherwise.
    EXPECT_EQ(ajustes(Json{{"inicioWindows", true}})["inicioWindows"], false);
    auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, false);
    EXPECT_FALSE(apertura && (*apertura)->leer_texto(identidad::identificador));
}

TEST_F(ComandosTest, VentanaSobreLaPrincipal) {
    EXPECT_EQ(llamar("ventana", Json{{"accion", "maximizar"}}).valor(), Json());  // no window yet
    const auto ventana = crear_principal();
    // Nine calls leave four operations. The second "maximizar" finds the window maximized and
    // restores it; "Cerrar", the unknown "ocultar" and the values that are not strings do nothing
    // but still answer null. An array holding "cerrar" is not unwrapped.
    for (const Json& accion : {Json("maximizar"), Json("maximizar"), Json("minimizar"), Json("cerrar"), Json("Cerrar"),
                               Json("ocultar"), Json(), Json(1), Json::array({"cerrar"})})
        EXPECT_EQ(llamar("ventana", Json{{"accion", accion}}).valor(), Json()) << accion;
    EXPECT_EQ(ventana->operaciones(), (std::vector<std::string>{"maximizar", "restaurar", "minimizar", "cerrar"}));
}

TEST_F(ComandosTest, ActualizarSinInstaladorListoNoCierraNada) {
    // Announcing a state is not enough, not even "lista": with no installer prepared, there must
    // be no exit code and no sign of leaving.
    for (const char* estado : {"manual", "descargando", "lista"}) {
        emitir_actualizacion(Json{{"estado", estado}});
        EXPECT_EQ(llamar("actualizar").valor(), Json()) << estado;
        EXPECT_FALSE(prueba::app_doble().codigo_salida()) << estado;
        EXPECT_FALSE(saliendo()) << estado;
    }
}

TEST_F(ComandosTest, CuentaSalirSinSesionNoAvisaALaWebNiTocaLaBandeja) {
    plataforma::ParametrosBandeja bandeja;
    bandeja.id = "bandeja";
    ASSERT_TRUE(prueba::app_doble().crear_bandeja(bandeja));
    // Both start as true so that the false read at the end can only come from signing out.
    guardar_ajustes(Json{{"versionesPrueba", true}, {"servidorPruebas", true}});
    bloquear_estado_datos()->cuenta = Json{{"usuario", true}};
    EXPECT_EQ(llamar("cuenta_salir").valor(), Json::parse(R"({"ok":true})"));
    // Creating the tray and saving the settings directly do not count as changes, so 0 means that
    // the command left the tray alone.
    EXPECT_EQ(prueba::app_doble().cambios_bandeja(), 0);
    EXPECT_TRUE(prueba::app_doble().eventos().empty());
    EXPECT_FALSE(clonar_cuenta());
    EXPECT_EQ(leer_ajustes()["versionesPrueba"], false);
    EXPECT_EQ(leer_ajustes()["servidorPruebas"], false);
    // The notice to the web may arrive after the answer, so its absence can be claimed only after
    // a pause.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(web.peticiones().empty());
}

TEST_F(ComandosTest, CuentaSalirConSesionLaBorraYAvisaALaWeb) {
    guardar_sesion(token);
    ASSERT_TRUE(std::filesystem::exists(ruta_sesion()));
    EXPECT_EQ(llamar("cuenta_salir").valor(), Json::parse(R"({"ok":true})"));
    // The file is gone as soon as the command answers, while the request to the web is waited for
    // separately and still carries the token.
    EXPECT_FALSE(std::filesystem::exists(ruta_sesion()));
    // An ASSERT because the first request is read by index just below.
    ASSERT_TRUE(web.esperar("/api/launcher/salir", 1, 5s));
    const auto vistas = web.peticiones("/api/launcher/salir");
    EXPECT_EQ(vistas[0].metodo, "POST");
    EXPECT_EQ(vistas[0].cabecera("Authorization"), "Bearer " + token);
}

TEST_F(ComandosTest, CuentaRefrescarDaLaCuentaONull) {
    guardar_sesion(token);
    const auto con_cuenta = llamar("cuenta_refrescar");
    ASSERT_TRUE(con_cuenta.valor());
    EXPECT_EQ((*con_cuenta.valor())["usuario"]["nombre"], "Lucía Ferrer");

    // A 401 means the web no longer accepts the session: the answer is null and the stored session
    // is removed, so later calls start signed out.
    web.responder("/api/launcher/yo", 401, Json{{"error", "no autorizado"}});
    EXPECT_EQ(llamar("cuenta_refrescar").valor(), Json());
    EXPECT_FALSE(leer_sesion());
}

TEST_F(ComandosTest, DatosEsperaALaCuentaSoloMientrasNoHayNinguna) {
    guardar_sesion(token);
    // The delay exposes an answer that did not wait: composed before the 400 ms passed, it would
    // lack the user's name.
    web.retrasar("/api/launcher/yo", 400ms);
    const auto primera = llamar("datos");
    ASSERT_TRUE(primera.valor());
    EXPECT_EQ((*primera.valor())["cuenta"]["usuario"]["nombre"], "Lucía Ferrer");
    EXPECT_EQ((*primera.valor())["estado"]["situacion"], "en-linea");
    EXPECT_TRUE(primera.valor()->contains("t"));
    EXPECT_EQ(web.peticiones("/api/launcher/yo").size(), 1u);

    // With an account held only the community data is read.
    const auto segunda = llamar("datos");
    ASSERT_TRUE(segunda.valor());
    EXPECT_EQ(web.peticiones("/api/launcher/yo").size(), 1u);
    // One request from each call. The path is matched whole, or those to /api/launcher/yo would be
    // counted here as well.
    EXPECT_EQ(web.peticiones("/api/launcher").size(), 2u);
    // The command answers; it pushes no event.
    for (const auto& evento : prueba::app_doble().eventos()) EXPECT_NE(evento.evento, "datos");
}

TEST_F(ComandosTest, MuchosDatosYRefrescosALaVezContraUnaWebLentaSeRespondenUnaVez) {
    guardar_sesion(token);
    // Slow answers make the calls and refreshes below overlap instead of ending one by one.
    for (const char* ruta : {"/api/launcher", "/api/estado", "/api/novedades", "/api/launcher/yo"})
        web.retrasar(ruta, 150ms);
    // Filled completely before the first dispatch, because growing the vector could move a call
    // that is already under way.
    std::vector<LlamadaPrueba> llamadas;
    // Indices 3, 7 and so on up to 39 give ten cuenta_refrescar; the other thirty are datos.
    for (int i = 0; i < 40; ++i) llamadas.emplace_back(i % 4 == 3 ? "cuenta_refrescar" : "datos");
    std::vector<std::future<void>> refrescos;
    for (std::size_t i = 0; i < llamadas.size(); ++i) {
        ASSERT_TRUE(despachar_comando(llamadas[i].llamada()));
        // Twenty refreshes started directly, beside those the commands cause.
        if (i % 2 == 0) refrescos.push_back(asio::co_spawn(pool_trabajo(), refrescar_datos(), asio::use_future));
        // Eight more, for i from 0 to 35 in steps of five. The small coroutine drops the result of
        // refrescar_usuario, so that its future fits in the vector of future<void>.
        if (i % 5 == 0)
            refrescos.push_back(asio::co_spawn(
                pool_trabajo(), []() -> asio::awaitable<void> { co_await refrescar_usuario(); }, asio::use_future));
        // Inline commands on the "main thread" meanwhile.
        ajustes(Json{{"avisos", i % 2 == 0}});
    }
    // wait_for tells only that the work ended within 30 s; an exception would stay inside the
    // future, since get is not called.
    for (auto& refresco : refrescos) EXPECT_EQ(refresco.wait_for(30s), std::future_status::ready);
    for (const auto& llamada : llamadas) {
        ASSERT_TRUE(llamada.esperar(30s));
        ASSERT_TRUE(llamada.valor());
    }
    // Leaves time for a late second answer before the answers are counted.
    std::this_thread::sleep_for(100ms);
    for (const auto& llamada : llamadas) EXPECT_EQ(llamada.veces(), 1);
    EXPECT_TRUE(componer_datos().contains("t"));
}

}  // namespace
}  // namespace tkvl

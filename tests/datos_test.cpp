#include "comunidad/datos.hpp"

#include "aplicacion/bandeja.hpp"
#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/sesion.hpp"
#include "interfaz/comandos.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/hostil.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;

using prueba::ejecutar;

const std::string& token = prueba::token_prueba;

// The most memory this process has held so far, in KiB.
long pico_memoria_kib() {
    std::ifstream estado("/proc/self/status");
    for (std::string linea; std::getline(estado, linea);)
        if (linea.starts_with("VmHWM:")) return std::stol(linea.substr(6));
    return -1;
}

std::vector<std::string> claves(const Json& objeto) {
    std::vector<std::string> lista;
    for (const auto& [clave, valor] : objeto.items()) lista.push_back(clave);
    return lista;
}

class DatosTest : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::app_doble().reiniciar();
        prueba::reiniciar_estado_datos();
    }

    static Json cuenta_de(bool tester) {
        return Json{{"usuario", {{"nombre", "Lucía"}}}, {"area", {{"tester", tester}, {"staff", false}}}};
    }

    prueba::EntornoPrueba entorno;
    prueba::WebPrueba& web = prueba::web_en_marcha();
};

TEST_F(DatosTest, AntesDelPrimerRefrescoNoHayDatosNiT) {
    const RegistroDatos registro = componer_datos();
    EXPECT_EQ(claves(registro), (std::vector<std::string>{"version", "launcher", "estado", "novedades", "conexion", "fivem",
                                                          "carpetaFivem", "ajustes", "actualizacion", "cuenta",
                                                          "portable"}));
    EXPECT_EQ(registro["version"], version());
    EXPECT_TRUE(registro["launcher"].is_null());
    EXPECT_TRUE(registro["estado"].is_null());
    EXPECT_TRUE(registro["novedades"].is_null());
    EXPECT_EQ(registro["conexion"], "toravelkelvane.es:30120");
    EXPECT_EQ(registro["ajustes"], leer_ajustes());
    EXPECT_EQ(registro["actualizacion"], Json::parse(R"({"estado":"manual"})"));
    EXPECT_TRUE(registro["cuenta"].is_null());
    EXPECT_EQ(registro["portable"], true);
}

TEST_F(DatosTest, UnRefrescoGuardaLosTresRegistrosLaConexionYLosEnlaces) {
    plataforma::ParametrosBandeja bandeja;
    bandeja.id = "bandeja";
    ASSERT_TRUE(prueba::app_doble().crear_bandeja(bandeja));
    // As the setup step wires it.
    al_refrescar_datos(refrescar_bandeja);
    const auto antes = static_cast<std::int64_t>(ahora_ms());
    ejecutar(refrescar_datos());
    const auto despues = static_cast<std::int64_t>(ahora_ms());
    // The tray was rebuilt from the record this refresh stored.
    EXPECT_GT(prueba::app_doble().cambios_bandeja(), 0);
    EXPECT_NE(prueba::app_doble().bandeja("bandeja")->tooltip.find("En línea"), std::string::npos);

    const RegistroDatos registro = componer_datos();
    EXPECT_EQ(claves(registro), (std::vector<std::string>{"version", "launcher", "estado", "novedades", "t", "conexion",
                                                          "fivem", "carpetaFivem", "ajustes", "actualizacion", "cuenta",
                                                          "portable"}));
    // The sample's times are resolved when served: compare the shape and the texts.
    EXPECT_EQ(claves(registro["launcher"]), claves(web.muestra("launcher.json")));
    EXPECT_EQ(registro["launcher"]["conexionPruebas"], "127.0.0.1:30121");
    EXPECT_EQ(registro["launcher"]["eventos"].size(), 4u);
    EXPECT_EQ(registro["estado"]["situacion"], "en-linea");
    EXPECT_EQ(registro["novedades"].size(), 3u);
    EXPECT_GE(registro["t"].get<std::int64_t>(), antes);
    EXPECT_LE(registro["t"].get<std::int64_t>(), despues);
    EXPECT_EQ(registro["conexion"], "127.0.0.1:30120");

    auto estado = bloquear_estado_datos();
    EXPECT_EQ(estado->enlaces, (std::set<std::string>{web.base() + "/descargas/", "https://discord.gg/toravelkelvane",
                                                      "https://discord.com/channels/1/2/3",
                                                      "https://discord.com/channels/1/2/4",
                                                      "https://discord.com/channels/1/2/5"}));
    ASSERT_TRUE(estado->ultimo_estado);
    EXPECT_EQ(estado->ultimo_estado->second, registro["t"].get<std::int64_t>());
}

// A staff notice as long as one reply may carry is kept whole in ajustes.json: the file
// must read back, or every choice of the player is lost and the notice comes back each time.
TEST_F(DatosTest, UnAvisoDelTamanoMaximoSeAvisaUnaVezYNoCuestaNingunAjuste) {
    const Json eleccion = {{"cerrarAlConectar", false}, {"bandeja", false},          {"desarrolladorVisible", true},
                           {"novedadesVistas", 1.5},    {"bandejaExplicada", true}, {"extra", {{"de", "fuera"}}}};
    prueba::escribir_archivo(entorno.datos() / "ajustes.json", imprimir_json(eleccion));

    // The body is exactly the bound: the rest of the record, and the notice's escaped text.
    Json launcher = web.muestra("launcher.json");
    launcher["aviso"] = "";
    std::string cuerpo = json_compacto(launcher);
    const auto hueco = cuerpo.find("\"aviso\":\"\"") + 9;
    ASSERT_LT(cuerpo.size(), maximo_cuerpo_http);
    const std::string patron = "Reinicio «largo» a las 23:30,\n\"guardad\" los coches\t\x01. ";
    const auto escapado_de = [](const std::string& texto) { return json_compacto(Json(texto)).size() - 2; };
    std::string aviso;
    for (auto veces = (maximo_cuerpo_http - cuerpo.size()) / escapado_de(patron); veces > 0; --veces) aviso += patron;
    aviso.append(maximo_cuerpo_http - cuerpo.size() - escapado_de(aviso), 'x');
    const std::string escapado = json_compacto(Json(aviso));
    cuerpo.insert(hueco, escapado.substr(1, escapado.size() - 2));
    ASSERT_EQ(cuerpo.size(), maximo_cuerpo_http);
    web.responder_texto("/api/launcher", 200, cuerpo, "application/json; charset=utf-8");

    const auto avisos_staff = [] {
        int n = 0;
        for (const auto& hecho : prueba::app_doble().notificaciones()) n += hecho.titulo == "Aviso del staff";
        return n;
    };
    for (int vez = 1; vez <= 3; ++vez) {
        ejecutar(refrescar_datos());
        EXPECT_EQ(avisos_staff(), vez == 1 ? 0 : 1) << "refresco " << vez;
    }
    // A new run: nothing in memory, only the file.
    prueba::reiniciar_estado_datos();
    ejecutar(refrescar_datos());
    ejecutar(refrescar_datos());
    EXPECT_EQ(avisos_staff(), 1);

    const auto texto = prueba::leer_archivo(entorno.datos() / "ajustes.json");
    const auto archivo = leer_json(texto);
    ASSERT_TRUE(archivo) << texto.size();
    EXPECT_EQ(leer_ajustes(), *archivo);
    EXPECT_EQ((*archivo)["avisoVisto"], aviso);
    for (const auto& [clave, valor] : eleccion.items()) EXPECT_EQ((*archivo)[clave], valor) << clave;
}

TEST_F(DatosTest, UnPrimerRefrescoFallidoDejaTYTodoLoDemasNulo) {
    for (const char* ruta : {"/api/launcher", "/api/estado", "/api/novedades"}) web.responder(ruta, 500, Json{{"x", 1}});
    ejecutar(refrescar_datos());
    const RegistroDatos registro = componer_datos();
    ASSERT_TRUE(registro.contains("t"));
    EXPECT_TRUE(registro["launcher"].is_null());
    EXPECT_TRUE(registro["estado"].is_null());
    EXPECT_TRUE(registro["novedades"].is_null());
    EXPECT_EQ(registro["conexion"], "toravelkelvane.es:30120");
}

TEST_F(DatosTest, LecturasFallidasConservanLoAnterior) {
    ejecutar(refrescar_datos());
    const RegistroDatos primero = componer_datos();
    const auto enlaces = bloquear_estado_datos()->enlaces;

    web.responder("/api/launcher", 500, Json{{"conexion", "otra.example:30120"}});
    web.responder("/api/estado", 503, Json{{"situacion", "apagado"}});
    web.responder("/api/novedades", 200, Json::array({Json{{"titulo", "suelta"}}}));  // a bare array
    ejecutar(refrescar_datos());
    RegistroDatos segundo = componer_datos();
    EXPECT_EQ(segundo["launcher"], primero["launcher"]);
    EXPECT_EQ(segundo["estado"], primero["estado"]);  // younger than ten minutes
    EXPECT_EQ(segundo["novedades"], primero["novedades"]);
    EXPECT_GE(segundo["t"].get<std::int64_t>(), primero["t"].get<std::int64_t>());
    EXPECT_EQ(segundo["conexion"], "127.0.0.1:30120");

    // A launcher record that is an array is used as it is, but touches neither the
    // address nor the links, and gets no conexionPruebas.
    web.responder("/api/launcher", 200, Json::array({"conexion", "otra.example:30120"}));
    web.responder("/api/novedades", 200, Json{{"novedades", nullptr}});
    ejecutar(refrescar_datos());
    const RegistroDatos tercero = componer_datos();
    EXPECT_EQ(tercero["launcher"], Json::array({"conexion", "otra.example:30120"}));
    EXPECT_EQ(tercero["novedades"], primero["novedades"]);
    EXPECT_EQ(tercero["conexion"], "127.0.0.1:30120");
    EXPECT_EQ(bloquear_estado_datos()->enlaces, enlaces);
}

TEST_F(DatosTest, RespuestasHostilesConservanLoAnteriorSinCrecerEnMemoria) {
    ejecutar(refrescar_datos());
    const RegistroDatos primero = componer_datos();
    const struct {
        const char* nombre;
        prueba::Hostil tipo;
        bool medir;  // the site's own copies of a long body would hide the client's
    } casos[] = {
        {"100.000 arrays", prueba::Hostil::anidado_arrays, false},
        {"100.000 objetos", prueba::Hostil::anidado_objetos, false},
        {"bomba gzip", prueba::Hostil::gzip, true},
        {"bomba brotli", prueba::Hostil::brotli, true},
        {"50 MB", prueba::Hostil::grande, false},
    };
    for (const auto& caso : casos) {
        const auto hostil = prueba::respuesta_hostil(caso.tipo);
        for (const char* ruta : {"/api/launcher", "/api/estado", "/api/novedades"}) web.responder(ruta, hostil);
        const long antes = pico_memoria_kib();
        ejecutar(refrescar_datos());
        if (caso.medir) {
            EXPECT_LT(pico_memoria_kib() - antes, 64 * 1024) << caso.nombre;
        }
        const RegistroDatos despues = componer_datos();
        EXPECT_EQ(despues["launcher"], primero["launcher"]) << caso.nombre;
        EXPECT_EQ(despues["estado"], primero["estado"]) << caso.nombre;
        EXPECT_EQ(despues["novedades"], primero["novedades"]) << caso.nombre;
        EXPECT_GE(despues["t"].get<std::int64_t>(), primero["t"].get<std::int64_t>()) << caso.nombre;
    }
}

TEST_F(DatosTest, EnlacesYDireccionDeUnLauncherNuevo) {
    web.responder("/api/launcher", 200, Json::parse(R"({
        "conexion": "sin-puerto.example", "descarga": "", "discord": 5,
        "eventos": ["https://suelto.example/", 7, {"enlace": ""}, {"enlace": null}, {"titulo": "sin enlace"},
                    {"enlace": "https://evento.example/a"}, {"enlace": "https://evento.example/a"}]})"));
    ejecutar(refrescar_datos());
    {
        auto estado = bloquear_estado_datos();
        EXPECT_EQ(estado->enlaces, (std::set<std::string>{"https://evento.example/a"}));
        EXPECT_EQ(estado->conexion, "toravelkelvane.es:30120");
    }
    // An empty set replaces the old one; a valid address replaces the old one.
    web.responder("/api/launcher", 200, Json{{"conexion", "NUEVO.example:30121"}, {"eventos", {}}});
    ejecutar(refrescar_datos());
    auto estado = bloquear_estado_datos();
    EXPECT_TRUE(estado->enlaces.empty());
    EXPECT_EQ(estado->conexion, "NUEVO.example:30121");
}

TEST_F(DatosTest, MientrasLasLecturasEsperanElEstadoSigueLibre) {
    for (const char* ruta : {"/api/launcher", "/api/estado", "/api/novedades"}) web.retrasar(ruta, 1500ms);
    auto refresco = asio::co_spawn(pool_trabajo(), refrescar_datos(), asio::use_future);
    ASSERT_TRUE(web.esperar("/api/novedades", 1, 5s));
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_FALSE(componer_datos().contains("t"));
    EXPECT_LT(std::chrono::steady_clock::now() - antes, 500ms);
    ASSERT_EQ(refresco.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(componer_datos().contains("t"));
}

TEST(EstadoServidor, ElUltimoBuenoValeMenosDeDiezMinutos) {
    const Json viejo = Json{{"situacion", "en-linea"}};
    const struct {
        const char* nombre;
        Json respuesta;
        std::optional<std::pair<Json, std::int64_t>> ultimo;
        std::int64_t ahora;
        Json esperado;
        std::optional<std::pair<Json, std::int64_t>> ultimo_despues;
    } casos[] = {
        {"respuesta nueva", Json{{"situacion", "apagado"}}, std::pair(viejo, 1000), 5000, Json{{"situacion", "apagado"}},
         std::pair(Json{{"situacion", "apagado"}}, 5000)},
        {"fallo sin último", Json(), std::nullopt, 5000, Json(), std::nullopt},
        {"fallo a 599.999 ms", Json(), std::pair(viejo, 1000), 600'999, viejo, std::pair(viejo, 1000)},
        {"fallo a 600.000 ms", Json(), std::pair(viejo, 1000), 601'000, Json(), std::pair(viejo, 1000)},
        {"reloj atrasado", Json(), std::pair(viejo, 1000), 10, viejo, std::pair(viejo, 1000)},
        {"respuesta que no es objeto", Json(false), std::pair(viejo, 1000), 5000, Json(false), std::pair(Json(false), 5000)},
    };
    for (const auto& caso : casos) {
        auto ultimo = caso.ultimo;
        EXPECT_EQ(estado_servidor(caso.respuesta, ultimo, caso.ahora), caso.esperado) << caso.nombre;
        EXPECT_EQ(ultimo, caso.ultimo_despues) << caso.nombre;
    }
}

TEST_F(DatosTest, ElEstadoDelServidorCaduca) {
    web.responder("/api/estado", 500, Json());
    const Json viejo = Json{{"situacion", "reiniciando"}};
    bloquear_estado_datos()->ultimo_estado = std::pair(viejo, static_cast<std::int64_t>(ahora_ms()) - 300'000);
    ejecutar(refrescar_datos());
    EXPECT_EQ(componer_datos()["estado"], viejo);
    bloquear_estado_datos()->ultimo_estado = std::pair(viejo, static_cast<std::int64_t>(ahora_ms()) - 600'000);
    ejecutar(refrescar_datos());
    EXPECT_TRUE(componer_datos()["estado"].is_null());
}

TEST_F(DatosTest, ConexionPruebasDelLauncherOLaDeLaCuenta) {
    const struct {
        const char* nombre;
        Json launcher;
        std::optional<Json> cuenta;
        Json esperado;
    } casos[] = {
        {"sin la del launcher, la de la cuenta al final", Json{{"a", 1}, {"b", 2}},
         Json{{"usuario", true}, {"conexionPruebas", "pruebas.example:30121"}},
         Json{{"a", 1}, {"b", 2}, {"conexionPruebas", "pruebas.example:30121"}}},
        {"vacía y sin cuenta: null en su sitio", Json{{"conexionPruebas", ""}, {"b", 2}}, std::nullopt,
         Json{{"conexionPruebas", nullptr}, {"b", 2}}},
        {"vacía: la de la cuenta en su sitio", Json{{"conexionPruebas", ""}, {"b", 2}},
         Json{{"conexionPruebas", "cuenta.example:1"}}, Json{{"conexionPruebas", "cuenta.example:1"}, {"b", 2}}},
        {"la del launcher gana", Json{{"conexionPruebas", "launcher.example:1"}},
         Json{{"conexionPruebas", "cuenta.example:1"}}, Json{{"conexionPruebas", "launcher.example:1"}}},
        {"cuenta que no es objeto", Json{{"b", 2}}, Json::array({1}), Json{{"b", 2}, {"conexionPruebas", nullptr}}},
        {"cuenta con la suya vacía", Json{{"b", 2}}, Json{{"conexionPruebas", ""}},
         Json{{"b", 2}, {"conexionPruebas", nullptr}}},
        {"launcher que es un array", Json::array({1, 2}), Json{{"conexionPruebas", "cuenta.example:1"}},
         Json::array({1, 2})},
        {"launcher que es un texto", Json("hola"), Json{{"conexionPruebas", "cuenta.example:1"}}, Json("hola")},
    };
    for (const auto& caso : casos) {
        {
            auto estado = bloquear_estado_datos();
            estado->cache = CacheWeb{caso.launcher, Json(), Json(), 77};
            estado->cuenta = caso.cuenta;
        }
        const RegistroDatos registro = componer_datos();
        EXPECT_EQ(json_compacto(registro["launcher"]), json_compacto(caso.esperado)) << caso.nombre;
        EXPECT_EQ(claves(registro)[1], "launcher");
        EXPECT_EQ(registro["t"], 77);
        EXPECT_EQ(registro["cuenta"], caso.cuenta.value_or(Json())) << caso.nombre;
    }
    // The cache itself is not touched.
    EXPECT_EQ(bloquear_estado_datos()->cache->launcher, Json("hola"));
}

TEST_F(DatosTest, LaCarpetaDeFivemYSuInstalacionSeLeenAlComponer) {
    const RegistroDatos sin_fivem = componer_datos();
    EXPECT_EQ(sin_fivem["fivem"], false);
    EXPECT_TRUE(sin_fivem["carpetaFivem"].is_null());

    const auto aplicacion = entorno.localappdata() / "FiveM" / "FiveM.app";
    prueba::escribir_archivo(aplicacion / "FiveM.exe", "");
    const RegistroDatos con_fivem = componer_datos();
    EXPECT_EQ(con_fivem["fivem"], true);
    EXPECT_EQ(con_fivem["carpetaFivem"], aplicacion.string());
}

TEST_F(DatosTest, SinSesionSeOlvidaLaCuentaSinPreguntar) {
    bloquear_estado_datos()->cuenta = cuenta_de(false);
    EXPECT_TRUE(ejecutar(refrescar_usuario()).is_null());
    EXPECT_FALSE(clonar_cuenta());
    EXPECT_TRUE(web.peticiones("/api/launcher/yo").empty());
}

TEST_F(DatosTest, RespuestasDelJugador) {
    guardar_sesion(token);
    // 200 with a player: stored whole, with the token as bearer.
    const Json cuenta = ejecutar(refrescar_usuario());
    EXPECT_EQ(claves(cuenta), claves(web.muestra("yo.json")));
    EXPECT_EQ(cuenta["usuario"]["nombre"], "Lucía Ferrer");
    EXPECT_EQ(clonar_cuenta(), cuenta);
    const auto vistas = web.peticiones("/api/launcher/yo");
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].cabecera("Authorization"), "Bearer " + token);

    const struct {
        const char* nombre;
        int estado;
        Json cuerpo;
    } sin_cambio[] = {
        {"usuario null", 200, Json{{"usuario", nullptr}, {"area", {{"tester", false}}}}},
        {"usuario vacío", 200, Json{{"usuario", ""}}},
        {"sin usuario", 200, Json{{"area", {}}}},
        {"cuerpo que es un array", 200, Json::array({Json{{"usuario", true}}})},
        {"error del servidor", 500, Json{{"usuario", {{"nombre", "otro"}}}}},
        {"prohibido", 403, Json{{"usuario", {{"nombre", "otro"}}}}},
    };
    for (const auto& caso : sin_cambio) {
        web.responder("/api/launcher/yo", caso.estado, caso.cuerpo);
        EXPECT_EQ(ejecutar(refrescar_usuario()), cuenta) << caso.nombre;
        EXPECT_EQ(leer_sesion(), token) << caso.nombre;
    }
    // A body that is not JSON.
    web.responder_texto("/api/launcher/yo", 200, "<html></html>");
    EXPECT_EQ(ejecutar(refrescar_usuario()), cuenta);

    // 401: the session file and the account go.
    web.responder("/api/launcher/yo", 401, Json{{"error", "no autorizado"}});
    EXPECT_TRUE(ejecutar(refrescar_usuario()).is_null());
    EXPECT_FALSE(clonar_cuenta());
    EXPECT_FALSE(leer_sesion());
    EXPECT_FALSE(std::filesystem::exists(ruta_sesion()));
}

// A player refresh in flight while the session is cleared or replaced must not act for
// the session it started with.
TEST_F(DatosTest, UnRefrescoEnCursoNoObraPorUnaSesionQueYaNoEsLaSuya) {
    const std::string otro_token(32, 'n');
    const auto salir = [] {
        prueba::LlamadaPrueba llamada("cuenta_salir");
        ASSERT_TRUE(despachar_comando(llamada.llamada()));
        ASSERT_TRUE(llamada.esperar());
    };
    const struct {
        const char* nombre;
        int estado;
        std::function<void()> entretanto;
        std::optional<std::string> sesion_despues;
    } casos[] = {
        {"sale del todo", 200, salir, std::nullopt},
        {"entra otro jugador", 200, [&] { guardar_sesion(otro_token); }, otro_token},
        {"un 401 tardío no borra la sesión nueva", 401, [&] { guardar_sesion(otro_token); }, otro_token},
    };
    for (const auto& caso : casos) {
        prueba::reiniciar_estado_datos();
        web.reiniciar();
        guardar_sesion(token);
        web.responder("/api/launcher/yo", caso.estado, cuenta_de(true));
        web.retrasar("/api/launcher/yo", 1000ms);
        auto refresco = asio::co_spawn(pool_trabajo(), refrescar_usuario(), asio::use_future);
        ASSERT_TRUE(web.esperar("/api/launcher/yo", 1, 5s)) << caso.nombre;
        caso.entretanto();
        ASSERT_EQ(refresco.wait_for(10s), std::future_status::ready) << caso.nombre;
        EXPECT_FALSE(clonar_cuenta()) << caso.nombre;
        EXPECT_FALSE(es_tester()) << caso.nombre;
        EXPECT_EQ(leer_sesion(), caso.sesion_despues) << caso.nombre;
    }
}

TEST_F(DatosTest, QuienYaNoEsTesterPierdeLosAjustesDePrueba) {
    guardar_sesion(token);
    const struct {
        const char* nombre;
        bool tester;
        bool versiones, servidor;
        bool versiones_despues, servidor_despues;
    } casos[] = {
        {"ya no es tester", false, true, true, false, false},
        {"sin canal de pruebas no se toca nada", false, false, true, false, true},
        {"sigue siendo tester", true, true, true, true, true},
    };
    for (const auto& caso : casos) {
        guardar_ajustes(Json{{"versionesPrueba", caso.versiones}, {"servidorPruebas", caso.servidor}});
        web.responder("/api/launcher/yo", 200, cuenta_de(caso.tester));
        ejecutar(refrescar_usuario());
        const Ajustes ajustes = leer_ajustes();
        EXPECT_EQ(ajustes["versionesPrueba"], caso.versiones_despues) << caso.nombre;
        EXPECT_EQ(ajustes["servidorPruebas"], caso.servidor_despues) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl

/*
 * Checks which desktop notices a web refresh produces and what is remembered so that none is
 * repeated. Most tests build a previous and a new CacheWeb, pass both to revisar_avisos with a
 * clock the fixture controls, and compare the title and body pairs collected by the application
 * double. What has been handled lives in two places: the staff text and the news date in the
 * settings file, and the event keys in a set inside the process. A missing previous record stands
 * for the first refresh, which takes note of what it finds and announces nothing.
 */
#include "comunidad/avisos.hpp"

#include "compartido/notificacion.hpp"
#include "nucleo/ajustes.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tkvl {
namespace {

class AvisosTest : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        // Activating a notice brings the main window forward, so the double needs one with that
        // name.
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
    }
    std::string log() const { return prueba::leer_archivo(entorno.datos() / "launcher.log"); }
    void ajustes(std::string_view texto) const { prueba::escribir_archivo(entorno.datos() / "ajustes.json", texto); }
    // Reduces the recorded notices to title and body, in the order they are stored, because the
    // activation callback cannot be compared.
    std::vector<std::pair<std::string, std::string>> avisos() const {
        std::vector<std::pair<std::string, std::string>> lista;
        for (const auto& aviso : doble.notificaciones()) lista.emplace_back(aviso.titulo, aviso.cuerpo);
        return lista;
    }
    // Runs the notice step at the test clock's time.
    void revisar(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo) const {
        // The clock is a callback that reads ahora when it is called, so a test can move time
        // between two refreshes by adding to the field.
        revisar_avisos(anterior, nuevo, [this] { return ahora; });
    }

    // Milliseconds since the Unix epoch. SetUp does not put it back, so an advance lasts until the
    // end of the test.
    std::int64_t ahora = 1'800'000'000'000;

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
    // Showing the notice must leave the window alone; the three window operations may come only
    // from activating it.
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
    // A missing setting counts as on. The text "true" is not a boolean and counts as off.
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

using Avisos = std::vector<std::pair<std::string, std::string>>;

// A nullptr argument becomes a JSON null in that part of the record. The helpers below fill one
// part each, so a case exercises one rule at a time.
CacheWeb registro(Json launcher, Json estado, Json novedades) {
    return CacheWeb{std::move(launcher), std::move(estado), std::move(novedades), 0};
}
CacheWeb con_situacion(Json situacion) { return registro(Json::object(), Json{{"situacion", std::move(situacion)}}, nullptr); }
CacheWeb con_aviso(Json aviso) { return registro(Json{{"aviso", std::move(aviso)}}, nullptr, nullptr); }
// Json::array is spelled out so that the single item is wrapped in a list whatever its own kind
// is.
CacheWeb con_novedad(Json novedad) { return registro(nullptr, nullptr, Json::array({std::move(novedad)})); }
CacheWeb con_eventos(Json eventos) { return registro(Json{{"eventos", std::move(eventos)}}, nullptr, nullptr); }

const std::pair<std::string, std::string> reapertura{"La ciudad vuelve a estar abierta",
                                                     "El servidor ya está en línea. ¡Puedes entrar!"};
// Holds markup, an ampersand and quotes, all of which must reach the notice unchanged.
const std::string staff = "Reinicio <b>largo</b> a las 23:30 & \"guardad\" los coches";

TEST_F(AvisosTest, LasReglasDeLaCiudadElStaffYLasNovedades) {
    // nullopt as anterior is the first refresh and stays silent. A record of nulls is a real
    // previous refresh: no reopening is announced from it, since that needs an earlier non-empty
    // text, but news is. With 100 seen, news dated 200 is announced; with 200 already seen, or
    // with the same date in the previous record, it is not.
    const struct {
        const char* nombre;
        const char* ajustes;
        std::optional<CacheWeb> anterior;
        CacheWeb nuevo;
        Avisos esperados;
    } casos[] = {
        {"reiniciando y luego en línea", "{}", con_situacion("reiniciando"), con_situacion("en-linea"), {reapertura}},
        {"en línea en el primer refresco", "{}", std::nullopt, con_situacion("en-linea"), {}},
        {"estado anterior sin leer", "{}", registro(nullptr, nullptr, nullptr), con_situacion("en-linea"), {}},
        {"situación anterior vacía", "{}", con_situacion(""), con_situacion("en-linea"), {}},
        {"situación anterior que no es texto", "{}", con_situacion(Json{{"a", 1}}), con_situacion("en-linea"), {}},
        {"sigue en línea", "{}", con_situacion("en-linea"), con_situacion("en-linea"), {}},
        {"en línea en mayúsculas", "{}", con_situacion("apagado"), con_situacion("EN-LINEA"), {}},
        {"reapertura con avisos apagados", R"({"avisos": false})", con_situacion("mantenimiento"), con_situacion("en-linea"), {}},
        {"aviso nuevo del staff", "{}", con_aviso(""), con_aviso(staff), {{"Aviso del staff", staff}}},
        {"aviso ya visto", R"({"avisoVisto": "Visto"})", con_aviso(""), con_aviso("Visto"), {}},
        {"aviso en el primer refresco", "{}", std::nullopt, con_aviso(staff), {}},
        {"aviso que no es texto", "{}", con_aviso(""), con_aviso(Json::array({staff})), {}},
        {"novedad más nueva que la vista", R"({"novedadesVistas": 100})", con_novedad({{"fecha", 100}}),
         con_novedad({{"fecha", 200}, {"titulo", "Nueva <comisaría> & más"}}), {{"Novedades nuevas", "Nueva <comisaría> & más"}}},
        {"novedad sin título de texto", R"({"novedadesVistas": 100})", registro(nullptr, nullptr, nullptr),
         con_novedad({{"fecha", 200}, {"titulo", 7}}), {{"Novedades nuevas", "Hay novedades en el servidor"}}},
        {"novedad que la página ya marcó vista", R"({"novedadesVistas": 200})", con_novedad({{"fecha", 100}}),
         con_novedad({{"fecha", 200}, {"titulo", "x"}}), {}},
        {"misma novedad que antes", "{}", con_novedad({{"fecha", 200}}), con_novedad({{"fecha", 200}, {"titulo", "x"}}), {}},
        {"fecha que es texto", "{}", con_novedad({{"fecha", 100}}), con_novedad({{"fecha", "300"}, {"titulo", "x"}}), {}},
        {"novedad con avisos apagados", R"({"avisos": false})", con_novedad({{"fecha", 100}}),
         con_novedad({{"fecha", 200}, {"titulo", "x"}}), {}},
    };
    for (const auto& caso : casos) {
        SetUp();
        // Rewritten for each case, because handling a staff notice stores its text as avisoVisto
        // in this same file.
        ajustes(caso.ajustes);
        revisar(caso.anterior, caso.nuevo);
        EXPECT_EQ(avisos(), caso.esperados) << caso.nombre;
    }
}

TEST_F(AvisosTest, UnAvisoDelStaffSeMuestraUnaVezYSeAnotaAunqueNoSeMuestre) {
    const struct {
        const char* nombre;
        const char* ajustes;
        // Staff texts of consecutive refreshes. In the case A, empty, A, null, A only the first A
        // is shown: an empty or null text does not wipe the stored avisoVisto, so the later ones
        // still match it.
        std::vector<Json> sucesivos;
        Avisos esperados;
        Json visto;
    } casos[] = {
        {"el mismo texto en cada refresco", "{}", {"A", "A", "A"}, {{"Aviso del staff", "A"}}, "A"},
        {"un texto distinto", "{}", {"A", "B"}, {{"Aviso del staff", "A"}, {"Aviso del staff", "B"}}, "B"},
        {"vaciado y vuelto", "{}", {"A", "", "A", nullptr, "A"}, {{"Aviso del staff", "A"}}, "A"},
        {"avisos apagados", R"({"avisos": false})", {"A"}, {}, "A"},
    };
    for (const auto& caso : casos) {
        SetUp();
        ajustes(caso.ajustes);
        // Starts from a record with an empty notice and not from nullopt, since a first refresh
        // would show nothing.
        CacheWeb anterior = con_aviso("");
        for (const auto& aviso : caso.sucesivos) {
            const auto nuevo = con_aviso(aviso);
            revisar(anterior, nuevo);
            anterior = nuevo;
        }
        EXPECT_EQ(avisos(), caso.esperados) << caso.nombre;
        // The text is stored also when notices are off and nothing was shown.
        EXPECT_EQ(leer_ajustes()["avisoVisto"], caso.visto) << caso.nombre;
    }
    // Turned on later, the notice handled while off does not come back.
    ajustes(R"({"avisoVisto": "A"})");
    // No SetUp is needed before this: the last case showed nothing, so the double's list is still
    // empty. The settings no longer turn notices off, which leaves avisoVisto as the reason for
    // silence.
    revisar(con_aviso("A"), con_aviso("A"));
    EXPECT_EQ(avisos(), Avisos{});
}

TEST_F(AvisosTest, ElPrimerRefrescoSoloAnotaLaNovedadMasNueva) {
    // Only the first entry of the list counts: in the last case it is the number 9, and the valid
    // date after it is ignored. A value already stored stays, so 5 is not raised to 9. Unusable
    // dates read back as 0.
    const struct {
        const char* nombre;
        const char* ajustes;
        Json novedades;
        Json vistas;
    } casos[] = {
        {"sin novedades vistas", "{}", Json::array({{{"fecha", 1'700'000'000'000}}, {{"fecha", 1}}}), 1'700'000'000'000},
        {"ya vistas", R"({"novedadesVistas": 5})", Json::array({{{"fecha", 9}}}), 5},
        {"fecha nula", "{}", Json::array({{{"fecha", nullptr}}}), 0},
        {"lista que no es lista", "{}", Json{{"fecha", 9}}, 0},
        {"primera novedad que no es objeto", "{}", Json::array({9, {{"fecha", 9}}}), 0},
    };
    for (const auto& caso : casos) {
        SetUp();
        ajustes(caso.ajustes);
        revisar(std::nullopt, registro(nullptr, nullptr, caso.novedades));
        EXPECT_EQ(leer_ajustes()["novedadesVistas"], caso.vistas) << caso.nombre;
        EXPECT_EQ(avisos(), Avisos{}) << caso.nombre;
    }
}

TEST_F(AvisosTest, LosEventosSeAnuncianConLosMinutosRedondeados) {
    // The start is computed from ahora at the time of the call, so falta is the time left as the
    // refresh will see it.
    const auto evento = [this](const std::string& titulo, std::int64_t falta) {
        return Json{{"titulo", titulo}, {"inicio", ahora + falta}};
    };
    // The time left is divided by 60'000 and rounded, with 1 as the least shown. 14 min 31 s is
    // 871'000 ms, or 14.5 minutes, and gives 15; 29 s is under half a minute and still gives 1.
    // The window is open at both ends: 1 ms and 899'999 ms are announced, 0 and 900'000 are not.
    const struct {
        const char* nombre;
        std::int64_t falta;
        std::optional<std::string> cuerpo;
    } casos[] = {
        {"a 14 min 31 s", 14 * 60'000 + 31'000, "empieza en 15 min"},
        {"a 29 s", 29'000, "empieza en 1 min"},
        {"a 90 s", 90'000, "empieza en 2 min"},
        // Halves go away from zero, also where the even neighbour lies below.
        {"a 2 min 30 s", 150'000, "empieza en 3 min"},
        {"a 10 min 30 s", 630'000, "empieza en 11 min"},
        {"a 2 min 29,999 s", 149'999, "empieza en 2 min"},
        {"a 1 ms", 1, "empieza en 1 min"},
        {"a 899.999 ms", 899'999, "empieza en 15 min"},
        {"a 900.000 ms justos", 900'000, std::nullopt},
        {"empezando ahora", 0, std::nullopt},
        {"ya empezado", -60'000, std::nullopt},
        {"dentro de una hora", 3'600'000, std::nullopt},
    };
    for (const auto& caso : casos) {
        SetUp();
        // Each case has its own title, so a key taken by one case cannot silence another.
        const auto titulo = std::string("Evento ") + caso.nombre;
        // The empty braces make a null event list, so there is a previous refresh, only without
        // events.
        revisar(con_eventos({}), con_eventos(Json::array({evento(titulo, caso.falta)})));
        const Avisos esperados = caso.cuerpo ? Avisos{{"Evento a punto de empezar", titulo + " " + *caso.cuerpo}} : Avisos{};
        EXPECT_EQ(avisos(), esperados) << caso.nombre;
    }

    // Not yet at exactly 15 minutes, announced at a later refresh once nearer; once only.
    SetUp();
    const auto lejano = con_eventos(Json::array({evento("Evento que se acerca", 900'000)}));
    revisar(con_eventos({}), lejano);
    // One minute later 840'000 ms remain, which is 14 minutes. Both records are the same object
    // here, so the announcement depends on the clock and not on a change in the data. The repeated
    // call finds the key taken.
    ahora += 60'000;
    revisar(lejano, lejano);
    revisar(lejano, lejano);
    EXPECT_EQ(avisos(), (Avisos{{"Evento a punto de empezar", "Evento que se acerca empieza en 14 min"}}));
}

TEST_F(AvisosTest, LaClaveDelEventoYLosEventosMovidosOConAvisosApagados) {
    EXPECT_EQ(clave_aviso(Json{{"titulo", "Carrera"}, {"inicio", 1700000000000}}), "Carrera:1700000000000");
    // A text title is used bare, while other titles and the start are written as JSON. That is why
    // the text start keeps its quotes.
    EXPECT_EQ(clave_aviso(Json{{"titulo", 5}, {"inicio", "x"}}), "5:\"x\"");
    EXPECT_EQ(clave_aviso(Json::object()), "null:null");
    EXPECT_EQ(clave_aviso(Json("texto")), "null:null");

    // Builds the same event at a chosen distance from now. The title stays fixed, so only the
    // start can change the key.
    const auto en = [this](std::int64_t falta) {
        return con_eventos(Json::array({{{"titulo", "Carrera movida"}, {"inicio", ahora + falta}}}));
    };
    revisar(en(0), en(5 * 60'000));
    revisar(en(0), en(5 * 60'000));
    // A moved event has another start and therefore another key, so it is announced again. The
    // call before it repeated the same start and stayed silent.
    revisar(en(0), en(8 * 60'000));
    EXPECT_EQ(avisos(), (Avisos{{"Evento a punto de empezar", "Carrera movida empieza en 5 min"},
                                {"Evento a punto de empezar", "Carrera movida empieza en 8 min"}}));

    // With notices off the key is still taken: switching them on later announces nothing.
    SetUp();
    const auto callado = con_eventos(Json::array({{{"titulo", "Carrera callada"}, {"inicio", ahora + 60'000}}}));
    ajustes(R"({"avisos": false})");
    revisar(callado, callado);
    ajustes("{}");
    revisar(callado, callado);
    EXPECT_EQ(avisos(), Avisos{});
    // Shows that the silence comes from the key taken while notices were off.
    EXPECT_TRUE(eventos_avisados().claves.contains(clave_aviso(callado.launcher["eventos"][0])));
}

TEST_F(AvisosTest, ElPrimerRefrescoAnotaLosEventosCercanosOEmpezadosSinAnunciarlos) {
    const auto eventos = [this](std::int64_t desplazamiento) {
        return con_eventos(Json::array({{{"titulo", "Primero cercano"}, {"inicio", ahora + 10 * 60'000 - desplazamiento}},
                                        {{"titulo", "Primero lejano"}, {"inicio", ahora + 20 * 60'000 - desplazamiento}},
                                        {{"titulo", "Primero empezado"}, {"inicio", ahora - 1}}}));
    };
    const auto primero = eventos(0);
    // Takes the keys of the event 10 minutes away and of the one already started. The one 20
    // minutes away is outside the window, and its key must stay free for later.
    revisar(std::nullopt, primero);
    EXPECT_EQ(avisos(), Avisos{});
    revisar(primero, primero);
    EXPECT_EQ(avisos(), Avisos{});
    // Six minutes on, the far event has 14 left and is announced. The near one has 4 left and is
    // inside the window too, but its key was taken at the first refresh.
    ahora += 6 * 60'000;
    revisar(primero, primero);
    EXPECT_EQ(avisos(), (Avisos{{"Evento a punto de empezar", "Primero lejano empieza en 14 min"}}));
}

TEST_F(AvisosTest, DosRefrescosALaVezNoAnuncianUnEventoDosVeces) {
    const auto registro_evento = con_eventos(Json::array({{{"titulo", "Carrera a la vez"}, {"inicio", ahora + 120'000}}}));
    std::vector<std::thread> hilos;
    // Eight refreshes compete for one key, so checking and taking it must be a single step or the
    // event would be announced twice. The lambda holds references to locals, so every thread is
    // joined before they go away.
    for (int i = 0; i < 8; ++i) hilos.emplace_back([&] { revisar(registro_evento, registro_evento); });
    for (auto& hilo : hilos) hilo.join();
    EXPECT_EQ(avisos(), (Avisos{{"Evento a punto de empezar", "Carrera a la vez empieza en 2 min"}}));
}

TEST_F(AvisosTest, DatosDeCualquierClaseNoDisparanNiRompenNada) {
    // Values of the wrong kind, plus the right word in the wrong place. Each is paired with each,
    // as old and as new data.
    const Json raros = Json::array({nullptr, true, 0, -1, 1e308, "en-linea", "", Json::array({1, 2}),
                                    Json{{"situacion", Json{{"situacion", "en-linea"}}}}});
    for (const auto& a : raros)
        for (const auto& b : raros) {
            SetUp();
            // Clears the avisoVisto stored by the previous pair. Without it "en-linea" would be
            // shown for the first a only and the count would fail for the rest.
            ajustes("{}");
            const auto viejo = registro(a, a, a);
            const auto nuevo = registro(Json{{"aviso", b}, {"eventos", b}}, Json{{"situacion", b}}, Json::array({b}));
            EXPECT_NO_THROW(revisar(viejo, nuevo)) << a << " " << b;
            // Runs on the same double as the call above, so the count below also proves that a
            // first refresh adds no notice.
            EXPECT_NO_THROW(revisar(std::nullopt, nuevo)) << b;
            const auto vistos = avisos();
            // Only a text staff notice may show; everything else is the wrong kind.
            const bool aviso = b.is_string() && !b.get_ref<const std::string&>().empty();
            EXPECT_EQ(vistos.size(), aviso ? 1u : 0u) << a << " " << b;
        }

    // Events of every kind, and one real one among ten thousand.
    SetUp();
    Json eventos = Json::array();
    // The five kinds are a valid event an hour away, a start given as text, a start given as a
    // list, an entry that is no object, and a start of 1e300, which does not fit in 64 bits.
    for (int i = 0; i < 10'000; ++i) {
        switch (i % 5) {
            case 0: eventos.push_back({{"titulo", "Lejano " + std::to_string(i)}, {"inicio", ahora + 3'600'000 + i}}); break;
            case 1: eventos.push_back({{"titulo", Json{{"x", i}}}, {"inicio", std::to_string(ahora + 60'000)}}); break;
            case 2: eventos.push_back({{"inicio", Json::array({ahora + 60'000})}}); break;
            case 3: eventos.push_back(i); break;
            default: eventos.push_back({{"titulo", nullptr}, {"inicio", 1e300}}); break;
        }
    }
    // The start is a floating-point number and must still be accepted: 300'000 ms ahead is 5
    // minutes.
    eventos.push_back({{"titulo", "<i>Único</i> & cerca"}, {"inicio", static_cast<double>(ahora) + 300'000.0}});
    const auto muchos = con_eventos(eventos);
    revisar(muchos, muchos);
    EXPECT_EQ(avisos(), (Avisos{{"Evento a punto de empezar", "<i>Único</i> & cerca empieza en 5 min"}}));
}
}  // namespace
}  // namespace tkvl

/*
 * Exercises the log watcher from its text matching up to the end of a launch. The first tests feed
 * strings and real log files to the matching and single-pass functions, where a reading object
 * carries offset, tail and best row from one pass to the next. The later ones run the watcher
 * coroutine on the worker pool against an application double and append to a log while it polls.
 * What they check there is the events sent, the operations on the window, the exit code and the
 * two flags shared with the coroutine.
 */
#include "juego/vigilante.hpp"

#include "base/tareas.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/sistema.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/tuberias.hpp"

#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

// Polls every 5 ms until the condition holds or the limit passes, because the effects awaited here
// happen on other threads.
template <class F>
bool esperar_que(F condicion, std::chrono::milliseconds limite = 5s) {
    for (const auto fin = Reloj::now() + limite; Reloj::now() < fin; std::this_thread::sleep_for(5ms))
        if (condicion()) return true;
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return condicion();
}

// Appends, making the folders first.
bool anadir(const fs::path& ruta, std::string_view texto) {
    fs::create_directories(ruta.parent_path());
    return plataforma::anadir_a_archivo(ruta, texto).ok();
}

// Turns a row index into its phase name so that failures print a word; no row stays nullopt.
std::optional<std::string> fase_de(std::optional<std::size_t> fila) {
    if (!fila) return std::nullopt;
    return std::string(tabla_fases()[*fila].fase);
}

// Matching is literal and case-sensitive, and one text can hold several milestones. The lowest row
// index wins: a text with both the row 5 mark and a download line gives "descargando", whichever
// comes first in the text.
TEST(TablaFases, PrimeraFilaQueSeEncuentra) {
    const struct {
        const char* nombre;
        std::string texto;
        std::optional<std::string> fase;
    } casos[] = {
        {"conexión terminada", "[ 9] Finished connection logic", "dentro"},
        {"guiones iniciados", "[ 9] MainThrd/ Script initialization finished.", "dentro"},
        {"punto literal", "MainThrd/ Script initialization finishedX", std::nullopt},
        {"descarga", "OnConnectionProgress: Downloading 3 of 9", "descargando"},
        {"montaje", "OnConnectionProgress: Mounting", "descargando"},
        {"otro progreso", "OnConnectionProgress: Entering session", "conectando"},
        {"progreso sin blanco", "OnConnectionProgress:Downloading", std::nullopt},
        {"proceso de GTA", "[    12] [_GTAProce]   MainThrd/ x", "gta"},
        {"sesión de Rockstar", "MTL says it's signed in", "rockstar-listo"},
        {"proceso del launcher", "Got ros:launcher process", "rockstar-listo"},
        {"launcher de Rockstar", "[ROSLauncher] start", "rockstar"},
        {"mayúsculas distintas", "finished connection logic [roslauncher]", std::nullopt},
        {"dos hitos: el más avanzado", "[ROSLauncher] x\nOnConnectionProgress: Verifying", "descargando"},
        {"nada", "", std::nullopt},
    };
    for (const auto& caso : casos) EXPECT_EQ(fase_de(fila_encontrada(caso.texto)), caso.fase) << caso.nombre;
    // Rows run from the most advanced phase to the least: row 0 is 100 percent and row 5 is 15.
    EXPECT_EQ(json_compacto(payload_fase(0)), R"({"fase":"dentro","texto":"¡Ya estás en la ciudad!","porcentaje":100})");
    EXPECT_EQ(json_compacto(payload_fase(5)),
              R"({"fase":"rockstar","texto":"Iniciando sesión en Rockstar…","porcentaje":15})");
}

// Each test gets its own environment and a blank reading. The log paths hang from that
// environment's local data folder.
class PasadaLog : public ::testing::Test {
protected:
    fs::path logs() const { return entorno.localappdata() / "FiveM" / "FiveM.app" / "logs"; }
    fs::path log(int n) const { return logs() / ("CitizenFX_log_" + std::to_string(n) + ".log"); }
    // Not a pure query: each call moves the shared reading forward, so calling it twice over the
    // same content gives a different answer the second time.
    std::optional<std::string> pasada() { return fase_de(pasada_log(lectura)); }

    prueba::EntornoPrueba entorno;
    LecturaLog lectura;
};

TEST_F(PasadaLog, HitosDeUnLogQueCrece) {
    EXPECT_EQ(pasada(), std::nullopt) << "sin carpeta de logs";
    fs::create_directories(logs());
    EXPECT_EQ(pasada(), std::nullopt) << "carpeta vacía";
    anadir(log(1), "[ROSLauncher] arranca\n");
    EXPECT_EQ(pasada(), "rockstar");
    EXPECT_EQ(lectura.ruta, log(1));
    // The first pass consumed the line, so the same bytes are not reported again.
    EXPECT_EQ(pasada(), std::nullopt) << "nada nuevo";
    anadir(log(1), "MTL says it's signed in\n[ROSLauncher] otra vez\n");
    EXPECT_EQ(pasada(), "rockstar-listo");
    anadir(log(1), "[ROSLauncher] y otra\n");
    // The new line is read, but its row is behind the "rockstar-listo" already reached, so nothing
    // is reported.
    EXPECT_EQ(pasada(), std::nullopt) << "nunca hacia atrás";
    // Milestones passed within one read are skipped.
    anadir(log(1), "[_GTAProce] x\nOnConnectionProgress: Downloading\n");
    EXPECT_EQ(pasada(), "descargando");
    // A line cut between two reads is found through the tail.
    anadir(log(1), "[ 5] Finished conn");
    EXPECT_EQ(pasada(), std::nullopt);
    anadir(log(1), "ection logic\n");
    EXPECT_EQ(pasada(), "dentro");
}

TEST_F(PasadaLog, LogMasCortoNuevoOCarpetaEnSuLugar) {
    anadir(log(1), std::string(100, 'x'));
    // Starts as if all 100 bytes of this log had been read already.
    lectura = {log(1), 100, {}, {}};
    fs::resize_file(log(1), 40);
    anadir(log(1), "[ROSLauncher]\n");
    // The file now holds 40 + 14 = 54 bytes, fewer than the offset of 100, so the pass reads
    // nothing and leaves the offset alone.
    EXPECT_EQ(pasada(), std::nullopt) << "más corto que lo leído: no se vuelve a leer";
    EXPECT_EQ(lectura.desplazamiento, 100u);

    // A newer log is read from its start; the best row stays.
    lectura.mejor = 3;  // "gta"
    // Only the second line can count: the first belongs to a row behind the best one kept from the
    // other log.
    anadir(log(2), "[ROSLauncher]\nOnConnectionProgress: Entering\n");
    // The time is set by hand so that this log is clearly the newest, however coarse the file
    // system's clock is.
    fs::last_write_time(log(2), fs::last_write_time(log(1)) + 1s);
    EXPECT_EQ(pasada(), "conectando");
    EXPECT_EQ(lectura.ruta, log(2));

    // A folder, or a link to nothing, with a log's name is not a log.
    fs::create_directories(log(3));
    fs::create_symlink(logs() / "no-existe", log(4));
    // Makes the folder newer than the real log, so a choice made by time alone would pick it.
    fs::last_write_time(log(3), fs::last_write_time(log(2)) + 1s);
    anadir(log(2), "Finished connection logic\n");
    // Appending refreshed the log's time; this puts it back to one second older than the folder,
    // otherwise the case would no longer test anything.
    fs::last_write_time(log(2), fs::last_write_time(log(3)) - 1s);
    EXPECT_EQ(pasada(), "dentro");
    EXPECT_EQ(lectura.ruta, log(2));
}

TEST_F(PasadaLog, BytesQueNoSonUtf8YColaDeQuinientosCaracteres) {
    anadir(log(1), "\xff\xfe[ROSLauncher]\xc3");
    EXPECT_EQ(pasada(), "rockstar");
    // Each of the three invalid bytes becomes one U+FFFD, three bytes long in UTF-8, and the text
    // between them still matches.
    EXPECT_EQ(lectura.cola, "\xEF\xBF\xBD\xEF\xBF\xBD[ROSLauncher]\xEF\xBF\xBD");
    std::string enes;
    for (int i = 0; i < 600; ++i) enes += "ñ";
    anadir(log(1), enes);
    EXPECT_EQ(pasada(), std::nullopt);
    // The tail is counted in characters, not bytes: 600 two-byte letters make 1200 bytes, and
    // dropping the first 200 leaves the last 500 letters whole.
    EXPECT_EQ(lectura.cola, enes.substr(200));  // 500 characters, 1000 bytes
}

TEST_F(PasadaLog, LecturasGrandesEnTrozosDelLimite) {
    // A milestone far from the end of a large read is still found in that read.
    // Written out, not taken from the product's constant: a changed bound shows.
    constexpr std::uint64_t por_pasada = 2'000'000;
    std::string grande = "[_GTAProce] al principio\n" + std::string(por_pasada + 50'000, '.');
    // Replaces 26 dots with 26 characters, so the size stays the same. The milestone lies 10,000
    // bytes past the first pass's bound and about 40,000 before the end, far outside the
    // 500-character tail, so only a search of the whole second read finds it.
    grande.replace(por_pasada + 10'000, 26, "Finished connection logic\n");
    anadir(log(1), grande);
    EXPECT_EQ(pasada(), "gta");
    // The first pass stops exactly at the bound, and the second takes the remaining 50,025 bytes.
    EXPECT_EQ(lectura.desplazamiento, por_pasada);
    EXPECT_EQ(pasada(), "dentro");
    EXPECT_EQ(lectura.desplazamiento, grande.size());
}

// Regression: the log was looked at as a regular file and then opened by its name, so a
// pipe put in its place in between held the pass, and its worker, for good.
TEST_F(PasadaLog, UnLogQueSeVuelveTuberiaNoRetieneLaPasada) {
    // Keeps swapping the log's name between a file and a pipe while the passes below run.
    prueba::Volteo volteo(log(1));
    std::uint64_t leidas = 0;
    // The loop ends by itself within 10 s, so only a pass that is stuck can use up the 20 s
    // allowed below.
    const auto fin = Reloj::now() + 10s;
    const bool a_tiempo = prueba::termina_a_tiempo(
        [&] {
            // A fresh reading each pass, so that every pass opens the log again.
            for (int i = 0; i < 20'000 && Reloj::now() < fin; ++i) {
                LecturaLog nueva;
                if (pasada_log(nueva)) ++leidas;
            }
        },
        {volteo.tuberia()}, 20s);
    EXPECT_TRUE(a_tiempo) << "a pass waited in the pipe's open";
    EXPECT_GT(leidas, 0u) << "the file between the swaps is still read";
    // Shows that the swapping really went on during the passes; without it the test could succeed
    // on a plain file.
    EXPECT_GT(volteo.vueltas(), 100u);
}

// Runs the real coroutine with a short rhythm. The application double is shared between tests, so
// it is reset before each one, while the environment and both flags are new each time.
class Vigilante : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        fijar_ritmo_vigilante({20ms, 60'000, 50ms});
        // The tests look this window up by name to read its operations, so it has to exist before
        // the watcher starts.
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
    }
    // The rhythm outlives the fixture; putting the default back keeps the short one from reaching
    // other tests.
    void TearDown() override { fijar_ritmo_vigilante({}); }
    fs::path log() const { return entorno.localappdata() / "FiveM" / "FiveM.app" / "logs" / "CitizenFX_log_a.log"; }
    // Keeps only the launch events, in the order sent, so that whole lists can be compared.
    std::vector<std::string> eventos() const {
        std::vector<std::string> lista;
        for (const auto& evento : doble.eventos())
            if (evento.evento == "arranque") lista.push_back(evento.json);
        return lista;
    }
    // Starts the watcher and returns a future that becomes ready when the coroutine ends. The
    // limit given here replaces the one from SetUp, and the default start time is taken anew at
    // each call.
    std::future<void> vigilar(std::int64_t limite_ms = 60'000, std::int64_t inicio = ahora_ms()) {
        fijar_ritmo_vigilante({20ms, limite_ms, 50ms});
        return asio::co_spawn(pool_trabajo(), vigilar_log_fivem(std::nullopt, 0, parar, cerrar, inicio),
                              asio::use_future);
    }

    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
    Bandera parar = nueva_bandera(), cerrar = nueva_bandera();
};

TEST_F(Vigilante, HitosEnOrdenHastaDentroYLaVentanaSeEsconde) {
    escribir_archivo(ruta_ajustes(), R"({"bandeja": true})");
    // Arms the close: with the tray setting on, reaching "dentro" must hide the window instead of
    // ending the launcher.
    cerrar->store(true);
    auto fin = vigilar();
    const std::pair<const char*, const char*> pasos[] = {
        {"[ROSLauncher] x\n", R"({"fase":"rockstar","texto":"Iniciando sesión en Rockstar…","porcentaje":15})"},
        {"[_GTAProce] y\n", R"({"fase":"gta","texto":"Cargando GTA V…","porcentaje":45})"},
        {"OnConnectionProgress: Entering\n", R"({"fase":"conectando","texto":"Conectando con la ciudad…","porcentaje":70})"},
        {"Finished connection logic\n", R"({"fase":"dentro","texto":"¡Ya estás en la ciudad!","porcentaje":100})"},
    };
    std::vector<std::string> esperados;
    for (const auto& [linea, evento] : pasos) {
        ASSERT_TRUE(anadir(log(), linea)) << linea;
        esperados.push_back(evento);
        // Each event must arrive before the next line is written, since milestones that share a
        // read are skipped. Comparing the whole list also catches duplicates.
        ASSERT_TRUE(esperar_que([&] { return eventos() == esperados; })) << linea;
        // On the last step this also checks that the hide does not come together with the "dentro"
        // event, which is why it is awaited separately below.
        EXPECT_EQ(doble.ventana_doble("principal")->operaciones(), std::vector<std::string>{}) << linea;
    }
    ASSERT_EQ(fin.wait_for(2s), std::future_status::ready) << "dentro ends the watcher";
    EXPECT_TRUE(parar->load());
    ASSERT_TRUE(esperar_que([&] { return !doble.ventana_doble("principal")->operaciones().empty(); }));
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(), std::vector<std::string>{"ocultar"});
    // The armed close was used up by the hide, and no exit was asked for.
    EXPECT_FALSE(cerrar->load());
    EXPECT_FALSE(doble.codigo_salida());
}

TEST_F(Vigilante, UnaBanderaDeParadaLoTerminaSinEnviarNada) {
    anadir(log(), "Finished connection logic\n");
    // Set before the start, with a final milestone already in the log: the flag must win over what
    // there is to read.
    parar->store(true);
    auto fin = vigilar();
    ASSERT_EQ(fin.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(eventos().empty());
}

TEST_F(Vigilante, SeRindeConFinYElCierreArmadoTerminaElLauncher) {
    escribir_archivo(ruta_ajustes(), R"({"bandeja": "sí"})");  // only a JSON true keeps the tray
    cerrar->store(true);
    anadir(log(), "[ROSLauncher]\n");
    // The log never gets past "rockstar", so the 300 ms limit is what ends this watcher.
    auto fin = vigilar(300);
    ASSERT_EQ(fin.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(eventos(), (std::vector<std::string>{
                             R"({"fase":"rockstar","texto":"Iniciando sesión en Rockstar…","porcentaje":15})",
                             R"({"fase":"fin"})"}));
    // Giving up raises the stop flag too, just as reaching "dentro" does.
    EXPECT_TRUE(parar->load());
    ASSERT_TRUE(esperar_que([&] { return doble.codigo_salida().has_value(); }));
    EXPECT_EQ(doble.codigo_salida(), 0);
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(), std::vector<std::string>{});
}

TEST_F(Vigilante, ElCierreSeConsumeUnaSolaVezAunqueAvisenVariosALaVez) {
    escribir_archivo(ruta_ajustes(), R"({"bandeja": true})");
    cerrar->store(true);
    // Row 2 is an intermediate phase, so its event goes out and the close stays armed.
    avisar_arranque(cerrar, payload_fase(2));
    EXPECT_TRUE(cerrar->load()) << "only fin and dentro take the flag";
    std::vector<std::thread> hilos;
    // Four threads announce "dentro" and four "fin", all competing for the one armed flag.
    for (int i = 0; i < 8; ++i)
        hilos.emplace_back([&, i] { avisar_arranque(cerrar, i % 2 ? payload_fase(0) : Json{{"fase", "fin"}}); });
    for (auto& hilo : hilos) hilo.join();
    EXPECT_FALSE(cerrar->load());
    // Leaves time for a second, wrong hide to show up; checking at once could miss it.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(), std::vector<std::string>{"ocultar"});
    // One intermediate event plus eight from the threads: losing the race for the flag does not
    // suppress the event.
    EXPECT_EQ(eventos().size(), 9u);
}

}  // namespace
}  // namespace tkvl

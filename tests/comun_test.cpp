/*
 * Exercises the launcher's shared helpers: values fixed once per process, the log with its one
 * set-aside generation, clock conversion, the truth of JSON values, folders and the built-in
 * configuration. Tests that write the log create an EntornoPrueba first and find the file in its
 * datos() folder. The version, the API base and the app stay set once given, so a check of their
 * unset state needs a process in which nothing has set them yet.
 */
#include "nucleo/comun.hpp"

#include "soporte/proceso_nuevo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <future>
#include <regex>
#include <thread>

namespace tkvl {
namespace {

using prueba::leer_archivo;

// The version reads 0.0.0 until it is fixed, and the first value fixed stays. A log line carries
// the version current when it was written, which is why one line is written on either side of the
// change.
TEST(Celdas, VersionYAgenteAntesYDespuesDeFijar) {
    prueba::EntornoPrueba entorno;
    EXPECT_EQ(version(), "0.0.0");
    escribir_log("antes");
    fijar_version("2.0.1");
    fijar_version("9.9.9");  // a second write is ignored
    EXPECT_EQ(version(), "2.0.1");
    escribir_log("después");
    EXPECT_EQ(cliente_http().agente(), "ToravelKelvane-Launcher/2.0.1");
    EXPECT_EQ(cliente_http().limite_conexion(), std::chrono::seconds(15));

    const std::string log = leer_archivo(entorno.datos() / "launcher.log");
    EXPECT_TRUE(std::regex_match(log, std::regex("\\d{13} v0\\.0\\.0 antes\n\\d{13} v2\\.0\\.1 después\n"))) << log;
}

TEST(Celdas, BaseApiVaciaHastaFijarla) {
    EXPECT_EQ(base_api(), "");
    fijar_base_api("https://a.example");
    fijar_base_api("https://b.example");
    EXPECT_EQ(base_api(), "https://a.example");
}

// EXPECT_DEATH runs the call in a child process, so the stop does not end the test program, and
// looks for the text in what the child wrote to stderr.
TEST(Celdas, LeerLaAppSinFijarDetieneElPrograma) {
    EXPECT_DEATH(app(), "la app aún no ha arrancado");
}

// Four events are emitted and one arrives: the first comes before app_doble() gives the process
// its app, and the last two have a name with a blank and an empty name. The text keeps b before a,
// so keys are not sorted on the way.
TEST(Celdas, EmitirSinAppNoHaceNadaYConAppLlegaALaPrincipal) {
    // What earlier tests set in this process (once and for good) must not show here.
    EN_PROCESO_NUEVO({
        emitir_a_principal("datos", Json{{"a", 1}});  // dropped: no handle yet
        auto& doble = prueba::app_doble();
        emitir_a_principal("datos", Json{{"b", 2}, {"a", 1}});
        emitir_a_principal("no valido", Json(true));
        emitir_a_principal("", Json(true));
        const auto eventos = doble.eventos();
        ASSERT_EQ(eventos.size(), 1u);
        EXPECT_EQ(eventos[0].ventana, "principal");
        EXPECT_EQ(eventos[0].evento, "datos");
        EXPECT_EQ(eventos[0].json, R"({"b":2,"a":1})");
    });
}

TEST(Celdas, SalirMarcaLaBanderaYPideCodigoCero) {
    auto& doble = prueba::app_doble();
    EXPECT_FALSE(saliendo());
    salir_app();
    EXPECT_TRUE(saliendo());
    EXPECT_EQ(doble.codigo_salida(), 0);
}

// The size is looked at before a line is written. A log of 524,288 bytes is at the limit and still
// takes uno, which carries it past; dos then finds it too long and starts a new file.
TEST(Log, SeApartaSoloPasadoElLimite) {
    prueba::EntornoPrueba entorno;
    const auto log = entorno.datos() / "launcher.log";
    const auto viejo = entorno.datos() / "launcher.log.1";

    prueba::escribir_archivo(log, std::string(524'288, 'x'));
    escribir_log("uno");
    EXPECT_FALSE(std::filesystem::exists(viejo));
    EXPECT_GT(std::filesystem::file_size(log), 524'288u);

    escribir_log("dos");  // now 524,288 + one line: moved aside first
    EXPECT_TRUE(leer_archivo(viejo).starts_with(std::string(524'288, 'x')));
    EXPECT_NE(leer_archivo(viejo).find(" uno\n"), std::string::npos);
    const std::string nuevo = leer_archivo(log);
    EXPECT_NE(nuevo.find(" dos\n"), std::string::npos);
    EXPECT_EQ(nuevo.find(" uno\n"), std::string::npos);
}

// The two sides of the bound: 524,289 bytes are moved before the line is written, so the old file
// keeps that exact size, while 524,288 bytes stay in place.
TEST(Log, ExactamenteEnElLimiteNoSeMueve) {
    prueba::EntornoPrueba entorno;
    const auto log = entorno.datos() / "launcher.log";
    prueba::escribir_archivo(log, std::string(524'289, 'x'));
    escribir_log("tras el límite");
    EXPECT_EQ(std::filesystem::file_size(entorno.datos() / "launcher.log.1"), 524'289u);

    prueba::escribir_archivo(log, std::string(524'288, 'y'));
    // The generation left by the first half has to go, or its presence would look like a second
    // move.
    std::filesystem::remove(entorno.datos() / "launcher.log.1");
    escribir_log("en el límite");
    EXPECT_FALSE(std::filesystem::exists(entorno.datos() / "launcher.log.1"));
}

// Eight writers may all find the log too long at once, yet it must be moved a single time: a
// second move would put a file with a few short lines over the 600,000 bytes in launcher.log.1.
TEST(Log, EscritoresSimultaneosGuardanUnaGeneracionYNingunaLineaNueva) {
    prueba::EntornoPrueba entorno;
    const auto log = entorno.datos() / "launcher.log";
    const std::string grande(600'000, 'x');
    prueba::escribir_archivo(log, grande);

    std::vector<std::thread> hilos;
    for (int i = 0; i < 8; ++i)
        hilos.emplace_back([i] { escribir_log("hilo " + std::to_string(i)); });
    for (auto& hilo : hilos) hilo.join();

    // The moved-aside generation is the big file, not a nearly empty one.
    EXPECT_EQ(leer_archivo(entorno.datos() / "launcher.log.1"), grande);
    const std::string nuevo = leer_archivo(log);
    for (int i = 0; i < 8; ++i) EXPECT_NE(nuevo.find(" hilo " + std::to_string(i) + "\n"), std::string::npos);
}

// Regression: a log past its bound and locked by another program held every log line,
// the window's first among them; a link at its name had the lines added to its target.
TEST(Log, NiUnCerrojoAjenoNiUnEnlaceDetienenOLlevanUnaLinea) {
    prueba::EntornoPrueba entorno;
    const auto log = entorno.datos() / "launcher.log";
    prueba::escribir_archivo(log, std::string(600'000, 'x'));
    // Another open of the file: its lock is as foreign as another program's.
    const int ajeno = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(ajeno, LOCK_EX), 0);
    // The write runs on another thread, so one held up by the lock shows as a missed limit of 5 s
    // and not as a test that hangs.
    auto escrito = std::async(std::launch::async, [] { escribir_log("con el cerrojo puesto"); });
    const bool a_tiempo = escrito.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ::close(ajeno);
    // Closing the descriptor released the lock, so even a held-up write ends here, before the file
    // is read.
    escrito.wait();
    EXPECT_TRUE(a_tiempo) << "the line waited for the lock";
    EXPECT_NE(leer_archivo(log).find(" con el cerrojo puesto\n"), std::string::npos);
    escribir_log("sin cerrojo");  // the move put off is made now
    EXPECT_EQ(leer_archivo(log).find(" con el cerrojo puesto\n"), std::string::npos);
    EXPECT_NE(leer_archivo(log).find(" sin cerrojo\n"), std::string::npos);

    const auto ajeno_archivo = entorno.raiz() / "notas";
    prueba::escribir_archivo(ajeno_archivo, "mis notas");
    std::filesystem::remove(log);
    std::filesystem::create_symlink(ajeno_archivo, log);
    escribir_log("no va a las notas");
    EXPECT_EQ(leer_archivo(ajeno_archivo), "mis notas");
}

// A plain file holds the name of the data folder, so the folder cannot be made. The line is lost
// without an error and the file keeps its contents.
TEST(Log, SinCarpetaPosibleSePierdeSinFallar) {
    prueba::EntornoPrueba entorno;
    prueba::escribir_archivo(entorno.appdata() / "Toravel Kelvane", "un archivo, no una carpeta");
    escribir_log("perdido");
    EXPECT_EQ(leer_archivo(entorno.appdata() / "Toravel Kelvane"), "un archivo, no una carpeta");
}

// Units are 100 ns long, so 10,000 make a millisecond, and fractions are cut off: 10,019,000 units
// past 1970 are 1,001.9 ms and give 1001. A time before 1970 gives 0 instead of wrapping round in
// unsigned arithmetic.
TEST(Reloj, UnidadesDesde1601) {
    constexpr std::uint64_t epoca = 116'444'736'000'000'000ULL;
    const struct {
        const char* nombre;
        std::uint64_t unidades;
        std::uint64_t ms;
    } casos[] = {
        {"antes de 1970", epoca - 1, 0},
        {"1970 exacto", epoca, 0},
        {"0,0009 s", epoca + 9'000, 0},
        {"1,0019 s", epoca + 10'019'000, 1001},
        {"1 ms", epoca + 10'000, 1},
    };
    for (const auto& caso : casos) EXPECT_EQ(ms_desde_1601(caso.unidades), caso.ms) << caso.nombre;
    const auto ahora = ahora_ms();
    // Wide bounds, enough to tell milliseconds from seconds or from 100 ns units.
    EXPECT_GT(ahora, 1'700'000'000'000ULL);
    EXPECT_LT(ahora, 4'000'000'000'000ULL);
}

// Follows JavaScript's truth rules: zero of either sign, NaN and the empty string are false. Empty
// arrays and objects are true, and so are the strings 0 and false, since text is not read as a
// value.
TEST(Verdad, ComoElScriptDeLaPagina) {
    const struct {
        const char* nombre;
        Json valor;
        bool esperado;
    } casos[] = {
        {"null", nullptr, false},
        {"false", false, false},
        {"true", true, true},
        {"0", 0, false},
        {"-0.0", -0.0, false},
        {"0.0", 0.0, false},
        {"NaN", Json(std::nan("")), false},
        {"1", 1, true},
        {"-3", -3, true},
        {"0.5", 0.5, true},
        {"cadena vacía", "", false},
        {"cadena 0", "0", true},
        {"cadena false", "false", true},
        {"arreglo vacío", Json::array(), true},
        {"objeto vacío", Json::object(), true},
    };
    for (const auto& caso : casos) EXPECT_EQ(es_verdadero(caso.valor), caso.esperado) << caso.nombre;
}

TEST(Carpetas, DatosYLocalSiguenAlEntorno) {
    prueba::EntornoPrueba entorno;
    EXPECT_EQ(carpeta_datos(), entorno.appdata() / "Toravel Kelvane");
    EXPECT_EQ(carpeta_local(), entorno.localappdata());
}

TEST(Instalado, SoloConUninstallAlLado) {
    const auto ejecutable = ruta_ejecutable();
    ASSERT_FALSE(ejecutable.empty());
    EXPECT_TRUE(std::filesystem::exists(ejecutable));
    // The test programs live in a build folder without uninstall.exe.
    EXPECT_FALSE(instalado());
}

TEST(Abrir, UnaRutaQueNoExisteDaFalso) {
    prueba::CarpetaTemporal carpeta;
    EXPECT_FALSE(abrir_con_sistema((carpeta.ruta() / "no-existe").string()));
}

TEST(Configuracion, DocumentoIntegrado) {
    const std::string_view texto = config_documento();
    EXPECT_TRUE(texto.starts_with("{\r\n  \"_ayuda\": "));
    EXPECT_TRUE(texto.ends_with("\r\n}"));
    // The first line feed follows a carriage return; together with the equal counts below, this
    // checks for Windows line ends.
    EXPECT_EQ(texto.find("\n", 0), texto.find("\r\n") + 1);
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), std::count(texto.begin(), texto.end(), '\r'));

    EXPECT_EQ(config_texto("_ayuda"),
              "api: la web pública, de donde salen estado, novedades y a dónde conectar (GET /api/launcher, "
              "/api/estado, /api/novedades). conexion: dirección de reserva para fivem://connect si la web no responde.");
    EXPECT_EQ(config_texto("api"), "https://toravelkelvane.es");
    EXPECT_EQ(config_texto("conexion"), "toravelkelvane.es:30120");
    EXPECT_EQ(config_texto("otra"), std::nullopt);
    const auto documento = config_integrada();
    ASSERT_TRUE(documento);
    EXPECT_EQ(documento->begin().key(), "_ayuda");
}

}  // namespace
}  // namespace tkvl

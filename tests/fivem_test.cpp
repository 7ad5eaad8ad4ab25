/*
 * Tests how the program locates FiveM on disk, decides whether it is installed or running, picks
 * its newest log and measures a folder. Most tests build the folders they need under a temporary
 * LOCALAPPDATA, and unset that variable to rule the disk out. The running check is asynchronous
 * and reads the output of `tasklist`, replaced here by shell scripts in a folder on PATH. Its
 * tasks run on the work pool while the test thread waits for the result.
 */
#include "compartido/fivem.hpp"

#include "base/tareas.hpp"
#include "plataforma/registro.hpp"
#include "soporte/ejecutables.hpp"
#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
using prueba::EntornoPrueba;
using Reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The XDG folders of the whole program (soporte/principal.cpp), empty of associations
// but the test browser's.
struct EntornoXdg {
    // The variable has to be set already: `getenv` gives null for a missing one, and a path can't
    // be built from null.
    static fs::path ruta(const char* nombre) { return fs::path(std::getenv(nombre)); }
};

// Runs the task on the work pool and blocks until it ends; an exception thrown in the task comes
// out of `get()`. Call it from the test thread, not from a pool thread, which would be blocked
// while the task may need it.
bool esperar(asio::awaitable<bool> tarea) {
    return asio::co_spawn(pool_trabajo(), std::move(tarea), asio::use_future).get();
}

// Explicit times keep the results independent of how fast the files were written and of the
// clock's resolution.
void fijar_tiempo(const fs::path& ruta, fs::file_time_type momento) { fs::last_write_time(ruta, momento); }

TEST(CarpetaFivem, SinLocalAppDataNoHayNada) {
    EntornoPrueba entorno;
    fs::create_directories(entorno.localappdata() / "FiveM" / "FiveM.app" / "logs");
    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "exe");
    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.app" / "logs" / "CitizenFX_log_1.log", "x");
    // Shows that the files are found first, so the empty answers below can only come from the
    // missing variable.
    ASSERT_TRUE(carpeta_fivem());
    prueba::VariableTemporal sin("LOCALAPPDATA", std::nullopt);
    EXPECT_FALSE(carpeta_fivem());
    EXPECT_FALSE(exe_fivem());
    EXPECT_FALSE(log_fivem_reciente());
}

TEST(CarpetaFivem, CarpetaYEjecutable) {
    EntornoPrueba entorno;
    const auto fivem = entorno.localappdata() / "FiveM";
    EXPECT_FALSE(carpeta_fivem());
    EXPECT_FALSE(exe_fivem());

    // The name alone isn't enough: a plain file called FiveM.app is refused. It must be removed
    // before the link of the same name can be made.
    escribir_archivo(fivem / "FiveM.app", "un archivo, no una carpeta");
    EXPECT_FALSE(carpeta_fivem());
    fs::remove(fivem / "FiveM.app");

    fs::create_directories(entorno.raiz() / "en-otro-disco");
    fs::create_directory_symlink(entorno.raiz() / "en-otro-disco", fivem / "FiveM.app");
    EXPECT_EQ(carpeta_fivem(), fivem / "FiveM.app");  // a link to a folder counts

    // Written through the link, so it lands in the linked folder. With no executable in the outer
    // folder, this inner one is the answer.
    escribir_archivo(fivem / "FiveM.app" / "FiveM.exe", "exe");
    EXPECT_EQ(exe_fivem(), fivem / "FiveM.app" / "FiveM.exe");
    fs::create_directory(fivem / "FiveM.exe");  // any kind of entry counts
    // The inner executable still exists, so this also fixes the order: the outer one wins when
    // both are there.
    EXPECT_EQ(exe_fivem(), fivem / "FiveM.exe");
}

TEST(FivemInstalado, PorElEjecutableOElRegistro) {
    EntornoPrueba entorno;
    EXPECT_FALSE(fivem_instalado());

    auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::clases, "fivem\\shell\\open\\command", true);
    ASSERT_TRUE(apertura) << apertura.fallo();
    auto& clave = *apertura;
    // The empty name is the key's default value. The NUL is appended as a character because a
    // plain literal would be cut at it when turned into a string.
    ASSERT_TRUE(clave->escribir_texto("", std::string(" \t") + '\0'));
    EXPECT_FALSE(fivem_instalado());  // blank once NULs and white space go
    ASSERT_TRUE(clave->escribir_texto("", "\"C:\\Users\\x\\AppData\\Local\\FiveM\\FiveM.exe\" \"%1\""));
    {
        prueba::VariableTemporal sin("LOCALAPPDATA", std::nullopt);
        EXPECT_TRUE(fivem_instalado());  // the registry alone is enough
    }
    // The key has to go before the executable is tested, or the registry would keep answering yes.
    // The check for true confirms that there was something to delete.
    ASSERT_EQ(prueba::valor_de(plataforma::borrar_arbol(plataforma::RaizRegistro::clases, "fivem")), true);
    EXPECT_FALSE(fivem_instalado());

    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "exe");
    EXPECT_TRUE(fivem_instalado());
}

TEST(FivemInstalado, PorElProtocoloRegistrado) {
    EntornoPrueba entorno;
    // Stays unset for the whole test, so only the protocol handler can make the answer true.
    prueba::VariableTemporal sin("LOCALAPPDATA", std::nullopt);
    const auto aplicacion = EntornoXdg::ruta("XDG_DATA_HOME") / "applications" / "tkvl-fivem-prueba.desktop";
    const auto lista = EntornoXdg::ruta("XDG_CONFIG_HOME") / "mimeapps.list";
    EXPECT_FALSE(fivem_instalado());

    escribir_archivo(aplicacion,
                     "[Desktop Entry]\nType=Application\nName=FiveM\nExec=/bin/true %u\n"
                     "MimeType=x-scheme-handler/fivem;\n");
    // The entry refers to the desktop file by its file name, so it must match the name in
    // `aplicacion`.
    escribir_archivo(lista, "[Default Applications]\nx-scheme-handler/fivem=tkvl-fivem-prueba.desktop\n");
    // GIO notices new desktop files through its own monitors.
    bool instalado = false;
    // Asks up to 60 times, 50 ms apart, about 3 seconds in all, and stops at the first yes. The
    // assignment in the condition keeps the last answer for the check below.
    for (int i = 0; i < 60 && !(instalado = fivem_instalado()); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(instalado);

    // These folders are shared by the whole program, so a handler left behind would make later
    // tests find the game installed.
    fs::remove(aplicacion);
    fs::remove(lista);
    // Waits again, as the removal is also noticed late; leaving earlier could let the old answer
    // reach the next test.
    for (int i = 0; i < 60 && fivem_instalado(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(fivem_instalado());
}

TEST(ArchivoMasReciente, ElMasNuevoYEnEmpateElPrimeroListado) {
    prueba::CarpetaTemporal carpeta;
    const auto ahora = fs::file_time_type::clock::now();
    const auto c = carpeta.ruta();
    escribir_archivo(c / "CitizenFX_log_viejo.log", "v");
    // Lower case on purpose: the pattern must match whatever the case of the letters.
    escribir_archivo(c / "citizenfx_log_minusculas.log", "nuevo!");
    escribir_archivo(c / "CitizenFX_log_otro.txt", "no casa");
    escribir_archivo(c / "otro.log", "no casa");
    fs::create_directory(c / "CitizenFX_log_carpeta.log");
    fijar_tiempo(c / "CitizenFX_log_viejo.log", ahora - 1h);
    fijar_tiempo(c / "citizenfx_log_minusculas.log", ahora);
    // The three decoys (wrong extension, wrong prefix, and a folder with a fitting name) are dated
    // an hour ahead, so any that got past the filter would win and fail the test.
    fijar_tiempo(c / "CitizenFX_log_otro.txt", ahora + 1h);
    fijar_tiempo(c / "otro.log", ahora + 1h);
    fijar_tiempo(c / "CitizenFX_log_carpeta.log", ahora + 1h);

    const auto elegido = archivo_mas_reciente(c, regex_log_fivem());
    ASSERT_TRUE(elegido);
    EXPECT_EQ(elegido->nombre, "citizenfx_log_minusculas.log");
    EXPECT_EQ(elegido->ruta, c / "citizenfx_log_minusculas.log");
    // The six bytes of "nuevo!".
    EXPECT_EQ(elegido->tamano, 6u);
    // 100-ns units since 1601: the file clock's reading in that count.
    const auto esperado = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::file_clock::to_sys(ahora).time_since_epoch()).count() / 100 +
                          116'444'736'000'000'000LL;
    EXPECT_EQ(elegido->modificado, esperado);

    // A tie: whichever the listing gives first stays.
    fijar_tiempo(c / "CitizenFX_log_viejo.log", ahora);
    // Directory order is unspecified, so the test lists the folder itself to learn which of the
    // two tied files comes first. Nothing is added or removed in between, so the function should
    // meet the same order.
    std::string primero;
    for (const auto& entrada : fs::directory_iterator(c)) {
        const auto nombre = entrada.path().filename().string();
        if (nombre == "CitizenFX_log_viejo.log" || nombre == "citizenfx_log_minusculas.log") {
            primero = nombre;
            break;
        }
    }
    EXPECT_EQ(archivo_mas_reciente(c, regex_log_fivem())->nombre, primero);

    EXPECT_FALSE(archivo_mas_reciente(c / "no-existe", regex_log_fivem()));
}

TEST(ArchivoMasReciente, ElLogDeFivemYNombresQueNoSonUnicode) {
    EntornoPrueba entorno;
    const auto logs = entorno.localappdata() / "FiveM" / "FiveM.app" / "logs";
    EXPECT_FALSE(log_fivem_reciente());
    // The byte 0xff can't occur in UTF-8, but a Linux file name may hold it.
    escribir_archivo(logs / "CitizenFX_log_\xff.log", "x");
    const auto log = log_fivem_reciente();
    ASSERT_TRUE(log);
    // The name for display has the bad byte replaced by U+FFFD, three bytes in UTF-8, while the
    // path keeps the original byte so that the file can still be opened.
    EXPECT_EQ(log->nombre, "CitizenFX_log_\xEF\xBF\xBD.log");
    EXPECT_EQ(log->ruta, logs / "CitizenFX_log_\xff.log");
}

TEST(TamanoCarpeta, SumaSinEntrarEnEnlaces) {
    prueba::CarpetaTemporal carpeta;
    const auto c = carpeta.ruta();
    EXPECT_EQ(tamano_carpeta(c / "no-existe"), 0u);
    escribir_archivo(c / "a.bin", std::string(1000, 'a'));
    EXPECT_EQ(tamano_carpeta(c / "a.bin"), 1000u);
    escribir_archivo(c / "sub" / "b.bin", std::string(234, 'b'));
    escribir_archivo(c / "sub" / "hondo" / "c.bin", std::string(66, 'c'));
    // Lies beside `sub`, not inside it, so its 100,000 bytes could only be counted there by
    // following one of the links.
    escribir_archivo(c / "fuera" / "grande.bin", std::string(100'000, 'g'));
    fs::create_directory_symlink(c / "fuera", c / "sub" / "enlace");
    fs::create_symlink(c / "fuera" / "grande.bin", c / "sub" / "enlace-archivo");
    // 234 + 66 = 300: the nested folder counts, and neither the folder link nor the file link adds
    // anything.
    EXPECT_EQ(tamano_carpeta(c / "sub"), 300u);
    // A link given as the starting point isn't followed either.
    EXPECT_EQ(tamano_carpeta(c / "sub" / "enlace"), 0u);
}

class FivemAbierto : public ::testing::Test {
protected:
    void tasklist(std::string_view cuerpo) { bin.escribir("tasklist", cuerpo); }
    // Must stay above `path`, whose initialiser asks it for the folder to put on PATH.
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path{"PATH", bin.path_con_sistema()};
};

TEST_F(FivemAbierto, SegunLaListaDeProcesos) {
    struct Caso {
        const char* nombre;
        // The exact bytes the fake `tasklist` prints. A name counts only in quotes and as a whole,
        // so FiveMods.exe doesn't match; stray bytes before a good name don't hide it, but a
        // non-zero exit code discards the output.
        std::string salida;
        int codigo;
        bool abierto;
    };
    const std::vector<Caso> casos = {
        {"proceso del juego con compilación", R"("FiveM_b2699_GTAProcess.exe","4242","Console","1","1.500.000 K")", 0, true},
        {"ejecutable principal en minúsculas", R"("fivem.exe","12","Console","1","80.000 K")", 0, true},
        {"navegador de FiveM", R"("FiveM_ChromeBrowser.exe","13","Console","1","1 K")", 0, true},
        {"otro programa parecido", R"("FiveMods.exe","14","Console","1","1 K")", 0, false},
        {"sin comillas", "FiveM.exe 15 Console", 0, false},
        {"lista vacía", "", 0, false},
        {"sale con error aunque lo muestre", R"("FiveM.exe","12","Console","1","1 K")", 1, false},
        {"salida que no es UTF-8", "\xff\xfe\"FiveM.exe\",\"1\"", 0, true},
    };
    for (const auto& caso : casos) {
        // The output goes through a file that the script prints with `cat`, so quotes and invalid
        // bytes needn't survive shell quoting.
        escribir_archivo(bin.ruta() / "salida.txt", caso.salida);
        // Only the exact arguments give the list.
        tasklist("[ \"$*\" = '/FO CSV /NH' ] || exit 9; cat '" + (bin.ruta() / "salida.txt").string() + "'; exit " +
                 std::to_string(caso.codigo));
        EXPECT_EQ(esperar(fivem_abierto()), caso.abierto) << caso.nombre;
    }
}

TEST_F(FivemAbierto, SinTasklistNoEstaAbierto) {
    // No script was written, so the command can't give a list, and that counts as not running
    // rather than as an error.
    EXPECT_FALSE(esperar(fivem_abierto()));
}

TEST_F(FivemAbierto, UnTasklistQueSeCuelgaSeAbandonaALosOchoSegundos) {
    // The matching line is printed before the hang, so the false below shows that output from an
    // unfinished run isn't used. `exec` turns the shell itself into `sleep`, leaving no child
    // process behind when it is stopped.
    tasklist(R"(echo '"FiveM.exe","1"'; exec sleep 30)");
    const auto inicio = Reloj::now();
    EXPECT_FALSE(esperar(fivem_abierto()));
    const auto pasado = Reloj::now() - inicio;
    // The lower bound shows that the full eight seconds were given; the upper one leaves 1.5
    // seconds for stopping the process.
    EXPECT_GE(pasado, 8s);
    EXPECT_LT(pasado, 9500ms);
}

TEST_F(FivemAbierto, QuienDejaDeEsperarSeVaEnseguida) {
    using namespace asio::experimental::awaitable_operators;
    // Longer than the one-second limit below, so waiting for the script to end would fail the
    // test.
    tasklist("exec sleep 3");
    auto carrera = []() -> asio::awaitable<bool> {
        asio::steady_timer reloj(co_await asio::this_coro::executor, 200ms);
        // `||` cancels the loser and resumes only once both sides have finished. Index 1 is the
        // timer, so the race takes little more than 200 ms only if the cancelled check ends
        // promptly.
        auto ganador = co_await (fivem_abierto() || reloj.async_wait(asio::use_awaitable));
        co_return ganador.index() == 1;
    };
    const auto inicio = Reloj::now();
    EXPECT_TRUE(esperar(carrera()));
    EXPECT_LT(Reloj::now() - inicio, 1s);
}

}  // namespace
}  // namespace tkvl

/*
 * Runs real shell scripts and system programs through ejecutar and checks arguments, environment,
 * captured output, inherited descriptors, time limits, detached starts and the launcher's way out.
 * Scripts go into a temporary folder placed on PATH, and they report back through their output or
 * through files the test waits for. The last test calls terminar_hijos, which blocks later
 * waited-for starts in the same process, so it runs in a process of its own.
 */
#include "plataforma/procesos.hpp"

#include "soporte/ejecutables.hpp"
#include "soporte/proceso_nuevo.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using plataforma::ejecutar;
using plataforma::OrdenProceso;
using Reloj = std::chrono::steady_clock;

OrdenProceso orden_de(std::filesystem::path programa) {
    OrdenProceso orden;
    orden.programa = std::move(programa);
    return orden;
}

TEST(Procesos, ArgumentosEntornoSalidaYCodigo) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    // Brackets around each argument make an empty one visible as [] and show that one with blanks
    // arrives whole. The last printf reuses its format for its two values, so each is printed
    // after a blank.
    bin.escribir("eco", R"(for a in "$@"; do printf '[%s]' "$a"; done; printf ' %s' "$TKVL_PRUEBA" "$HOME"; exit 3)");
    OrdenProceso orden;
    orden.programa = "eco";  // looked up on PATH
    orden.argumentos = {"/FO", "dos palabras", "", "ñ"};
    orden.entorno = {{"TKVL_PRUEBA", "valor con blancos"}};
    orden.capturar_salida = true;
    const auto resultado = ejecutar(orden);
    ASSERT_TRUE(resultado) << resultado.fallo();
    EXPECT_EQ(resultado->codigo, 3);
    EXPECT_FALSE(resultado->agotado);
    // The rest of the environment is inherited.
    EXPECT_EQ(resultado->salida, "[/FO][dos palabras][][ñ] valor con blancos " + std::string(std::getenv("HOME")));
}

TEST(Procesos, ElHijoNoHeredaDescriptoresAbiertos) {
    const int abierto = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    // Descriptors 0 to 2 belong to the standard streams. The one opened here must lie above them,
    // or finding it in the child would say nothing.
    ASSERT_GE(abierto, 3);
    auto orden = orden_de("/bin/ls");
    orden.argumentos = {"/proc/self/fd"};
    orden.capturar_salida = true;
    const auto resultado = ejecutar(orden);
    ::close(abierto);
    // 0, 1, 2 and the one ls opens to read the folder.
    ASSERT_TRUE(resultado) << resultado.fallo();
    // If 3 were inherited, ls would have to open the folder as 4 and the list would have one line
    // more.
    EXPECT_EQ(resultado->salida, "0\n1\n2\n3\n");
}

TEST(Procesos, UnProgramaQueNoExisteNoArranca) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    // The reason says which: not on PATH, or the system's own word for the path given.
    const auto sin_nombre = ejecutar(orden_de("no-existe-tkvl"));
    ASSERT_FALSE(sin_nombre);
    EXPECT_EQ(sin_nombre.fallo(), "no se encuentra no-existe-tkvl");
    const auto sin_ruta = ejecutar(orden_de(bin.ruta() / "no-existe"));
    ASSERT_FALSE(sin_ruta);
    EXPECT_EQ(sin_ruta.fallo(), std::strerror(ENOENT));
    // Not executable: not found on PATH either.
    prueba::escribir_archivo(bin.ruta() / "sin-permiso", "#!/bin/sh\n");
    EXPECT_FALSE(plataforma::buscar_en_path("sin-permiso"));
    EXPECT_FALSE(ejecutar(orden_de("sin-permiso")));
}

TEST(Procesos, ElLimiteMataAlHijoYALoQueLanzo) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    // The grandchild makes this file after 3 seconds if it is still alive, so its absence at the
    // end shows that the kill reached it.
    const auto marca = bin.ruta() / "nieto-vivo";
    // The grandchild keeps the output pipe open; it must go too.
    bin.escribir("cuelga", "echo antes; (sleep 3; touch '" + marca.string() + "') & sleep 30");
    auto orden = orden_de("cuelga");
    orden.capturar_salida = true;
    orden.limite = 500ms;
    const auto inicio = Reloj::now();
    const auto resultado = ejecutar(orden);
    const auto pasado = Reloj::now() - inicio;
    ASSERT_TRUE(resultado) << resultado.fallo();
    EXPECT_TRUE(resultado->agotado);
    // A child killed at the limit has no exit code, but what it wrote before that is kept.
    EXPECT_FALSE(resultado->codigo);
    EXPECT_EQ(resultado->salida, "antes\n");
    EXPECT_GE(pasado, 500ms);
    // The upper bound lies below the grandchild's 3 seconds. Reading on until the pipe closes by
    // itself would go past it.
    EXPECT_LT(pasado, 2s);
    // Together with the 500 ms of the limit this is 4 seconds since the start, well after the
    // moment the file would have been made.
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(std::filesystem::exists(marca));
}

TEST(Procesos, UnInicioSeparadoVuelveEnseguidaEnSuPropiaSesion) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    // The script writes to a .tmp name and then renames it, so once this file exists it is
    // complete. Its content is field 6 of /proc/PID/stat, the session id; cutting on blanks works
    // because the script's name has none.
    const auto datos = bin.ruta() / "sesion";
    bin.escribir("separado", "sleep 0.3; cut -d' ' -f6 /proc/$$/stat > '" + datos.string() + ".tmp'; mv '" +
                                 datos.string() + ".tmp' '" + datos.string() + "'");
    auto orden = orden_de("separado");
    orden.separado = true;
    const auto inicio = Reloj::now();
    const auto resultado = ejecutar(orden);
    // The script sleeps for 300 ms first, so a return within 250 ms means nobody waited for it.
    EXPECT_LT(Reloj::now() - inicio, 250ms);
    ASSERT_TRUE(resultado) << resultado.fallo();
    // Not waited for: no code.
    EXPECT_FALSE(resultado->codigo);
    for (int i = 0; i < 100 && !std::filesystem::exists(datos); ++i) std::this_thread::sleep_for(50ms);
    std::ifstream entrada(datos);
    long sesion = 0;
    entrada >> sesion;
    // The number stays 0 if the file did not appear within the 5 seconds of the loop above.
    EXPECT_GT(sesion, 0);
    EXPECT_NE(sesion, static_cast<long>(::getsid(0)));
}

// Whether the process is gone (a zombie no one reaps counts as gone).
bool terminado(pid_t pid) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/stat");
    std::string linea;
    if (!std::getline(estado, linea)) return true;
    // The program's name is in parentheses and may contain blanks or a parenthesis itself, so the
    // search is for the last one. In "12 (a) b) Z 1" the state is two characters after it.
    const auto cierre = linea.rfind(')');
    return cierre != std::string::npos && linea.size() > cierre + 2 && linea[cierre + 2] == 'Z';
}

// The launcher's way out: a child it waits for, and what that child started, end with
// it; a detached start does not, and nothing waited for starts any more.
void hijos_al_salir() {
    {
        prueba::CarpetaEjecutables bin;
        prueba::VariableTemporal path("PATH", bin.path_con_sistema());
        const auto pids = bin.ruta() / "pids";
        // Writes the shell's own pid and that of its background sleep. The final wait keeps the
        // shell alive, so both can be seen to end.
        bin.escribir("cuelga", "sleep 60 & echo $$ $! > '" + pids.string() + ".tmp'; mv '" + pids.string() + ".tmp' '" +
                                   pids.string() + "'; wait");
        const auto separado = bin.ruta() / "separado";
        bin.escribir("aparte", "echo $$ > '" + separado.string() + ".tmp'; mv '" + separado.string() + ".tmp' '" +
                                   separado.string() + "'; sleep 60");
        auto aparte = orden_de("aparte");
        aparte.separado = true;
        ASSERT_TRUE(ejecutar(aparte));
        auto orden = orden_de("cuelga");
        // Far longer than the test takes, so the child's end has to come from terminar_hijos and
        // not from the limit.
        orden.limite = 60s;
        // The thread writes it and this function reads it after the join, so it needs no lock.
        std::optional<Resultado<plataforma::FinProceso>> resultado;
        std::thread espera([&] { resultado = ejecutar(orden); });
        for (int i = 0; i < 200 && !(std::filesystem::exists(pids) && std::filesystem::exists(separado)); ++i)
            std::this_thread::sleep_for(25ms);
        pid_t hijo = 0, nieto = 0, aparte_pid = 0;
        std::ifstream(pids) >> hijo >> nieto;
        std::ifstream(separado) >> aparte_pid;
        ASSERT_GT(hijo, 0);
        ASSERT_GT(nieto, 0);
        ASSERT_GT(aparte_pid, 0);

        // The other thread is blocked inside ejecutar until its child ends, so this has to come
        // before the join.
        plataforma::terminar_hijos();
        espera.join();
        ASSERT_TRUE(resultado);
        ASSERT_TRUE(*resultado) << resultado->fallo();
        EXPECT_FALSE((*resultado)->codigo);
        // The grandchild is not a child of this process, so its end cannot be waited for directly
        // and is polled for up to 2 seconds.
        for (int i = 0; i < 100 && !terminado(nieto); ++i) std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(terminado(hijo));
        EXPECT_TRUE(terminado(nieto));
        // It sleeps for 60 seconds, so being alive here means it was spared; the test then kills
        // it itself.
        EXPECT_FALSE(terminado(aparte_pid));
        ::kill(aparte_pid, SIGKILL);
        EXPECT_FALSE(ejecutar(orden_de("cuelga")));
    }
}

// In a process of its own: nothing waited for starts after it.
TEST(Procesos, LosHijosQueSeEsperanTerminanConElLauncher) { EN_PROCESO_NUEVO({ hijos_al_salir(); }); }

}  // namespace
}  // namespace tkvl

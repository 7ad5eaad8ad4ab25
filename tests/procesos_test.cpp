#include "plataforma/procesos.hpp"

#include "soporte/ejecutables.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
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
    bin.escribir("eco", R"(for a in "$@"; do printf '[%s]' "$a"; done; printf ' %s' "$TKVL_PRUEBA" "$HOME"; exit 3)");
    OrdenProceso orden;
    orden.programa = "eco";  // looked up on PATH
    orden.argumentos = {"/FO", "dos palabras", "", "ñ"};
    orden.entorno = {{"TKVL_PRUEBA", "valor con blancos"}};
    orden.capturar_salida = true;
    const auto resultado = ejecutar(orden);
    ASSERT_TRUE(resultado.iniciado) << resultado.error;
    EXPECT_EQ(resultado.codigo, 3);
    EXPECT_FALSE(resultado.agotado);
    // The rest of the environment is inherited.
    EXPECT_EQ(resultado.salida, "[/FO][dos palabras][][ñ] valor con blancos " + std::string(std::getenv("HOME")));
}

TEST(Procesos, ElHijoNoHeredaDescriptoresAbiertos) {
    const int abierto = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(abierto, 3);
    auto orden = orden_de("/bin/ls");
    orden.argumentos = {"/proc/self/fd"};
    orden.capturar_salida = true;
    const auto resultado = ejecutar(orden);
    ::close(abierto);
    // 0, 1, 2 and the one ls opens to read the folder.
    EXPECT_EQ(resultado.salida, "0\n1\n2\n3\n");
}

TEST(Procesos, UnProgramaQueNoExisteNoArranca) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    EXPECT_FALSE(ejecutar(orden_de("no-existe-tkvl")).iniciado);
    EXPECT_FALSE(ejecutar(orden_de(bin.ruta() / "no-existe")).iniciado);
    // Not executable: not found on PATH either.
    prueba::escribir_archivo(bin.ruta() / "sin-permiso", "#!/bin/sh\n");
    EXPECT_FALSE(plataforma::buscar_en_path("sin-permiso"));
    EXPECT_FALSE(ejecutar(orden_de("sin-permiso")).iniciado);
}

TEST(Procesos, ElLimiteMataAlHijoYALoQueLanzo) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    const auto marca = bin.ruta() / "nieto-vivo";
    // The grandchild keeps the output pipe open; it must go too.
    bin.escribir("cuelga", "echo antes; (sleep 3; touch '" + marca.string() + "') & sleep 30");
    auto orden = orden_de("cuelga");
    orden.capturar_salida = true;
    orden.limite = 500ms;
    const auto inicio = Reloj::now();
    const auto resultado = ejecutar(orden);
    const auto pasado = Reloj::now() - inicio;
    EXPECT_TRUE(resultado.iniciado);
    EXPECT_TRUE(resultado.agotado);
    EXPECT_FALSE(resultado.codigo);
    EXPECT_EQ(resultado.salida, "antes\n");
    EXPECT_GE(pasado, 500ms);
    EXPECT_LT(pasado, 2s);
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(std::filesystem::exists(marca));
}

TEST(Procesos, UnInicioSeparadoVuelveEnseguidaEnSuPropiaSesion) {
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path("PATH", bin.path_con_sistema());
    const auto datos = bin.ruta() / "sesion";
    bin.escribir("separado", "sleep 0.3; cut -d' ' -f6 /proc/$$/stat > '" + datos.string() + ".tmp'; mv '" +
                                 datos.string() + ".tmp' '" + datos.string() + "'");
    auto orden = orden_de("separado");
    orden.separado = true;
    const auto inicio = Reloj::now();
    const auto resultado = ejecutar(orden);
    EXPECT_LT(Reloj::now() - inicio, 250ms);
    ASSERT_TRUE(resultado.iniciado);
    for (int i = 0; i < 100 && !std::filesystem::exists(datos); ++i) std::this_thread::sleep_for(50ms);
    std::ifstream entrada(datos);
    long sesion = 0;
    entrada >> sesion;
    EXPECT_GT(sesion, 0);
    EXPECT_NE(sesion, static_cast<long>(::getsid(0)));
}

}  // namespace
}  // namespace tkvl

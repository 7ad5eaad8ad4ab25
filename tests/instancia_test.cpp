#include "plataforma/linux/shell/instancia.hpp"

#include "soporte/entorno.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using plataforma::gtk::tomar_instancia;

constexpr uid_t nadie = 65534;
const std::string nombre = "es.prueba.guardia";

class InstanciaTest : public ::testing::Test {
protected:
    fs::path ejecucion() const { return carpeta.ruta() / "run"; }
    fs::path privada() const { return carpeta.ruta() / "cache" / ("tkvl-" + std::to_string(::getuid())); }

    prueba::CarpetaTemporal carpeta;
    prueba::VariableTemporal variable_ejecucion{"XDG_RUNTIME_DIR", (carpeta.ruta() / "run").string()};
    prueba::VariableTemporal variable_cache{"XDG_CACHE_HOME", (carpeta.ruta() / "cache").string()};
};

// The lock and the socket go only into a folder that is the user's alone.
TEST_F(InstanciaTest, SoloUnaCarpetaPropiaYCerradaGuardaLaInstancia) {
    const struct {
        const char* nombre;
        mode_t modo;
        bool de_otro;    // owned by another user (needs root to arrange)
        bool enlace;     // a link to a private folder
        bool se_usa;
    } casos[] = {
        {"propia con 0700", 0700, false, false, true},
        {"abierta a todos", 0777, false, false, false},
        {"de lectura para otros", 0755, false, false, false},
        {"con el bit pegajoso", 01777, false, false, false},
        {"de otro usuario", 0700, true, false, false},
        {"un enlace a una propia", 0700, false, true, false},
    };
    for (const auto& caso : casos) {
        if (caso.de_otro && ::getuid() != 0) continue;
        fs::remove_all(ejecucion());
        fs::remove_all(carpeta.ruta() / "destino");
        if (caso.enlace) {
            fs::create_directory(carpeta.ruta() / "destino");
            ::chmod((carpeta.ruta() / "destino").c_str(), 0700);
            fs::create_directory_symlink(carpeta.ruta() / "destino", ejecucion());
        } else {
            fs::create_directory(ejecucion());
            ::chmod(ejecucion().c_str(), caso.modo);
            if (caso.de_otro) {
                ASSERT_EQ(::chown(ejecucion().c_str(), nadie, nadie), 0);
            }
        }
        auto toma = tomar_instancia(nombre, {});
        ASSERT_TRUE(toma.guardia) << caso.nombre << ": " << toma.aviso;
        EXPECT_FALSE(toma.segunda) << caso.nombre;
        const fs::path usada = caso.se_usa ? ejecucion() : privada();
        EXPECT_TRUE(fs::is_socket(usada / (nombre + ".sock"))) << caso.nombre;
        EXPECT_TRUE(fs::exists(usada / (nombre + ".lock"))) << caso.nombre;
        if (!caso.se_usa) {
            EXPECT_FALSE(fs::exists(fs::canonical(ejecucion()) / (nombre + ".sock"))) << caso.nombre;
            struct stat datos {};
            ASSERT_EQ(::lstat(privada().c_str(), &datos), 0);
            EXPECT_EQ(datos.st_mode & 07777, 0700u) << caso.nombre;
        }
    }
}

TEST_F(InstanciaTest, UnaPrivadaAjenaNoSirveDeRefugio) {
    fs::create_directory(ejecucion());
    ::chmod(ejecucion().c_str(), 0777);
    fs::create_directories(privada());
    ::chmod(privada().c_str(), 0777);
    const auto toma = tomar_instancia(nombre, {});
    EXPECT_FALSE(toma.guardia);
    EXPECT_FALSE(toma.segunda);
    EXPECT_FALSE(toma.aviso.empty());
    EXPECT_TRUE(fs::is_empty(privada()));
}

TEST_F(InstanciaTest, LaSegundaTomaEntregaSusArgumentosALaPrimera) {
    fs::create_directory(ejecucion());
    ::chmod(ejecucion().c_str(), 0700);
    auto primera = tomar_instancia(nombre, {});
    ASSERT_TRUE(primera.guardia) << primera.aviso;
    std::optional<std::vector<std::string>> recibidos;
    primera.guardia->escuchar([&](std::vector<std::string> argumentos, fs::path) { recibidos = std::move(argumentos); });

    // The first process accepts on its main loop: the second start runs beside it.
    auto segunda = std::async(std::launch::async, [] { return tomar_instancia(nombre, {"launcher", "--oculto"}); });
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!recibidos && std::chrono::steady_clock::now() < hasta) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(recibidos, (std::vector<std::string>{"launcher", "--oculto"}));
    const auto toma = segunda.get();
    EXPECT_TRUE(toma.segunda);
    EXPECT_FALSE(toma.guardia);
}

// A process of another user that holds the lock and listens on the socket hears
// nothing from a second start: not its arguments, not its working folder.
TEST_F(InstanciaTest, LaSegundaNoHablaConElProcesoDeOtroUsuario) {
    if (::getuid() != 0) GTEST_SKIP() << "hace falta root para escuchar como otro usuario";
    fs::create_directory(ejecucion());
    ::chmod(ejecucion().c_str(), 0700);
    const std::string cerrojo = (ejecucion() / (nombre + ".lock")).string();
    const std::string enchufe = (ejecucion() / (nombre + ".sock")).string();
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Only system calls from here on: the parent has threads.
        ::close(tubo[0]);
        const int fd = ::open(cerrojo.c_str(), O_RDWR | O_CREAT, 0600);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un direccion{};
        direccion.sun_family = AF_UNIX;
        std::memcpy(direccion.sun_path, enchufe.c_str(), enchufe.size());
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || s < 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) != 0 || ::setgid(nadie) != 0 ||
            ::setuid(nadie) != 0 || ::listen(s, 1) != 0)
            ::_exit(2);
        char listo = 'l';
        (void)!::write(tubo[1], &listo, 1);
        pollfd espera{s, POLLIN, 0};
        if (::poll(&espera, 1, 5000) != 1) ::_exit(3);
        const int c = ::accept(s, nullptr, nullptr);
        pollfd datos{c, POLLIN, 0};
        char trozo[256];
        const bool oido = ::poll(&datos, 1, 1500) == 1 && ::read(c, trozo, sizeof trozo) > 0;
        ::_exit(oido ? 1 : 0);
    }
    ::close(tubo[1]);
    char listo = 0;
    ASSERT_EQ(::read(tubo[0], &listo, 1), 1);
    ::close(tubo[0]);

    const auto segunda = tomar_instancia(nombre, {"launcher", "--secreto"});
    EXPECT_FALSE(segunda.guardia);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: el proceso ajeno recibió el mensaje; otro: no llegó a escuchar";
}

}  // namespace
}  // namespace tkvl

/*
 * Checks the guard that keeps one launcher per user: tomar_instancia either takes a lock and a
 * socket in a private folder, or finds the lock held and passes its arguments to the holder. The
 * first tests settle which folder may be used. The SegundaTest ones play both sides inside one
 * process, with threads for the sides that have to run at the same time, and turn the main loop
 * with iterar_hasta until the handler has filled recibidos. One test forks a child that runs under
 * another user id, which needs root.
 */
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
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using plataforma::gtk::tomar_instancia;

// Stands for "another user" in the tests that give a folder away or change identity; both need
// root.
constexpr uid_t nadie = 65534;
const std::string nombre = "es.prueba.guardia";

// Points both folders the guard may choose at places inside a temporary one, so the tests never
// touch the user's real lock. carpeta must stay declared before the two variables, whose
// initializers read it.
class InstanciaTest : public ::testing::Test {
protected:
    // Not created by the fixture: each test makes it with the mode it wants to try.
    fs::path ejecucion() const { return carpeta.ruta() / "run"; }
    // The fallback folder, used when the runtime one is refused. Its name carries the user id.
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
        // On a link this removes the link and not its target, so destino has to be cleared
        // separately.
        fs::remove_all(ejecucion());
        fs::remove_all(carpeta.ruta() / "destino");
        if (caso.enlace) {
            // The target is itself a folder the guard would accept, so being a link is the only
            // ground left for refusing it.
            fs::create_directory(carpeta.ruta() / "destino");
            ::chmod((carpeta.ruta() / "destino").c_str(), 0700);
            fs::create_directory_symlink(carpeta.ruta() / "destino", ejecucion());
        } else {
            // The mode is set apart from the creation because the process umask would strip bits
            // from it, and 0777 could arrive as 0755.
            fs::create_directory(ejecucion());
            ::chmod(ejecucion().c_str(), caso.modo);
            if (caso.de_otro) {
                ASSERT_EQ(::chown(ejecucion().c_str(), nadie, nadie), 0);
            }
        }
        // Destroyed at the end of each pass, before the next case asks for the same name, often in
        // the same private folder.
        auto toma = tomar_instancia(nombre, {});
        ASSERT_TRUE(toma.guardia) << caso.nombre << ": " << toma.aviso;
        EXPECT_FALSE(toma.segunda) << caso.nombre;
        const fs::path usada = caso.se_usa ? ejecucion() : privada();
        EXPECT_TRUE(fs::is_socket(usada / (nombre + ".sock"))) << caso.nombre;
        EXPECT_TRUE(fs::exists(usada / (nombre + ".lock"))) << caso.nombre;
        if (!caso.se_usa) {
            // canonical follows the link, so in that case the search is made in the folder it
            // points to.
            EXPECT_FALSE(fs::exists(fs::canonical(ejecucion()) / (nombre + ".sock"))) << caso.nombre;
            struct stat datos {};
            // lstat does not follow links, so a link standing in for the private folder would show
            // its own mode and fail the comparison.
            ASSERT_EQ(::lstat(privada().c_str(), &datos), 0);
            EXPECT_EQ(datos.st_mode & 07777, 0700u) << caso.nombre;
        }
    }
}

// With both folders open to everyone there is nowhere left to go: the start gets no guard, is not
// called a second one either, explains itself in aviso and writes nothing.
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

// Runs the main loop until the handler has been called or the limit passes.
template <class Listo>
bool iterar_hasta(Listo listo, std::chrono::milliseconds limite = std::chrono::seconds(5)) {
    const auto hasta = std::chrono::steady_clock::now() + limite;
    while (!listo() && std::chrono::steady_clock::now() < hasta) {
        // FALSE makes the call return at once when nothing is pending; a blocking turn could sleep
        // past the limit.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked again because the last turn may have met the condition just as the time ran out.
    return listo();
}

// A raw connection to the guard's socket, as any program of the user could open.
class Enchufe {
public:
    explicit Enchufe(const fs::path& ruta) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un direccion{};
        direccion.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is never copied over, so the path stays
        // terminated.
        std::strncpy(direccion.sun_path, ruta.c_str(), sizeof direccion.sun_path - 1);
        // A full backlog would hold the connect for ever.
        const timeval limite{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
        conectado_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0;
    }
    ~Enchufe() { ::close(fd_); }
    bool conectado() const { return conectado_; }
    // Without MSG_NOSIGNAL, writing after the guard has closed would kill the test process with
    // SIGPIPE. The result is dropped because a closed peer is an expected outcome here.
    void enviar(std::string_view datos) const { (void)::send(fd_, datos.data(), datos.size(), MSG_NOSIGNAL); }
    // True once the other end closed it, within the limit.
    bool cerrado_antes_de(std::chrono::milliseconds limite) const {
        const auto hasta = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < hasta) {
            // Waits in slices of 50 ms, so the limit is overrun by little when nothing arrives.
            pollfd espera{fd_, POLLIN, 0};
            if (::poll(&espera, 1, 50) == 1) {
                char trozo[64];
                const auto leidos = ::recv(fd_, trozo, sizeof trozo, MSG_DONTWAIT);
                // Zero is an orderly close. An error other than EAGAIN, such as a reset, also
                // means the other end is gone; received bytes just start another wait.
                if (leidos == 0 || (leidos < 0 && errno != EAGAIN)) return true;
            }
        }
        return false;
    }

private:
    int fd_;
    bool conectado_ = false;
};

// One start as the handler saw it: the arguments and the folder it was made from.
struct Recibido {
    std::vector<std::string> argumentos;
    fs::path carpeta;
};

class SegundaTest : public InstanciaTest {
protected:
    void SetUp() override {
        fs::create_directory(ejecucion());
        ::chmod(ejecucion().c_str(), 0700);
    }
    fs::path enchufe() const { return ejecucion() / (nombre + ".sock"); }
    fs::path cerrojo() const { return ejecucion() / (nombre + ".lock"); }
    // The handler appends to recibidos without a lock, so the main loop must be turned by the same
    // thread that reads the vector.
    void escuchar(plataforma::gtk::GuardiaInstancia& guardia) {
        guardia.escuchar([this](std::vector<std::string> argumentos, fs::path desde) {
            recibidos.push_back({std::move(argumentos), std::move(desde)});
        });
    }
    std::vector<Recibido> recibidos;
};

// The first launcher is still starting: its main loop has not turned once, and it has no
// handler yet. The second start is handed over all the same, and reaches the handler.
TEST_F(SegundaTest, LaSegundaTomaEntregaSusArgumentosAunqueLaPrimeraSigaArrancando) {
    auto primera = tomar_instancia(nombre, {});
    ASSERT_TRUE(primera.guardia) << primera.aviso;
    auto segunda = std::async(std::launch::async, [] { return tomar_instancia(nombre, {"launcher", "--oculto"}); });
    // The main loop is deliberately left still here: the second start must finish without it.
    ASSERT_EQ(segunda.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto toma = segunda.get();
    EXPECT_TRUE(toma.segunda);
    EXPECT_FALSE(toma.guardia);
    EXPECT_EQ(toma.aviso, "");

    escuchar(*primera.guardia);
    ASSERT_TRUE(iterar_hasta([&] { return !recibidos.empty(); }));
    EXPECT_EQ(recibidos[0].argumentos, (std::vector<std::string>{"launcher", "--oculto"}));
    // Both starts run in this process, so the folder handed over is its own current one.
    EXPECT_EQ(recibidos[0].carpeta, fs::current_path());

    // Once it listens, a later start goes straight through.
    auto tercera = std::async(std::launch::async, [] { return tomar_instancia(nombre, {"otra"}); });
    ASSERT_TRUE(iterar_hasta([&] { return recibidos.size() == 2; }));
    EXPECT_EQ(recibidos[1].argumentos, std::vector<std::string>{"otra"});
    EXPECT_EQ(tercera.get().aviso, "");
}

// Other programs of the user on the socket: silent, dripping a byte at a time, sending
// rubbish, more of them than the guard reads at once. None holds a later start up, and
// none keeps its connection past one deadline for its message.
TEST_F(SegundaTest, LosQueCallanGoteanOMandanBasuraNoRetienenALaGuardia) {
    auto primera = tomar_instancia(nombre, {});
    ASSERT_TRUE(primera.guardia) << primera.aviso;
    escuchar(*primera.guardia);
    std::vector<std::unique_ptr<Enchufe>> otros;
    // The remainder by 3 picks the behaviour, eight connections for each: i = 3 says nothing, i =
    // 4 sends the beginning of an object and stops, i = 5 sends a complete line that is not a
    // message.
    for (int i = 0; i < 24; ++i) {
        otros.push_back(std::make_unique<Enchufe>(enchufe()));
        ASSERT_TRUE(otros.back()->conectado());
        if (i % 3 == 1) otros.back()->enviar("{\"argumentos\":");
        if (i % 3 == 2) otros.back()->enviar("basura\n");
    }
    std::atomic<bool> parar{false};
    std::thread goteo([&] {
        // Opened inside the thread and closed when it ends, so this connection drips during the
        // whole second start.
        Enchufe gotea(enchufe());
        while (!parar) {
            gotea.enviar("[");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    auto segunda = std::async(std::launch::async, [] { return tomar_instancia(nombre, {"launcher"}); });
    EXPECT_TRUE(iterar_hasta([&] { return !recibidos.empty(); }));
    EXPECT_EQ(segunda.get().aviso, "");
    // Exactly one: neither the rubbish nor the unfinished messages may reach the handler.
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_EQ(recibidos[0].argumentos, std::vector<std::string>{"launcher"});

    // A peer that keeps dripping is closed at its message's deadline (3 s) all the same.
    Enchufe gotea(enchufe());
    // Declared after gotea, which it uses by reference, and joined before gotea is destroyed.
    std::thread goteo_propio([&] {
        while (!parar) {
            gotea.enviar("[");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // parar is still false, so the bytes keep coming while this waits. A deadline renewed by each
    // byte would never expire, and the 8 s would run out.
    EXPECT_TRUE(gotea.cerrado_antes_de(std::chrono::seconds(8)));
    parar = true;
    goteo.join();
    goteo_propio.join();
    // The wait above has already used up their time, so one more second for each is enough.
    for (const auto& otro : otros) EXPECT_TRUE(otro->cerrado_antes_de(std::chrono::seconds(1)));
}

// Whoever holds the lock must take the start; otherwise the second start says why,
// within a bounded time, instead of ending as if it had been handed over.
TEST_F(SegundaTest, SiQuienTieneElCerrojoNoLaTomaLaSegundaDicePorQue) {
    const struct {
        const char* nombre;
        bool escucha;
        const char* respuesta;  // nullptr: reads and says nothing; "": closes at once
    } casos[] = {
        {"sin enchufe", false, nullptr},
        {"no contesta", true, nullptr},
        {"contesta basura", true, "x"},
        {"cierra sin contestar", true, ""},
    };
    for (const auto& caso : casos) {
        // bind fails if the path already exists, and the case without a socket needs it absent.
        fs::remove(enchufe());
        const int fd = ::open(cerrojo().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A flock belongs to the open file, not to the process, so it also holds off a descriptor
        // that tomar_instancia opens from this same process.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        std::atomic<bool> parar{false};
        std::thread dueno;
        int oyente = -1;
        if (caso.escucha) {
            oyente = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un direccion{};
            direccion.sun_family = AF_UNIX;
            std::strncpy(direccion.sun_path, enchufe().c_str(), sizeof direccion.sun_path - 1);
            ASSERT_EQ(::bind(oyente, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
            ASSERT_EQ(::listen(oyente, 4), 0);
            // oyente is captured by value and the rest by reference; the thread is joined before
            // the pass ends, while those variables still exist.
            dueno = std::thread([&, oyente] {
                pollfd espera{oyente, POLLIN, 0};
                // Bounded, so that the join below returns even if nobody ever connects.
                if (::poll(&espera, 1, 10000) != 1) return;
                const int c = ::accept(oyente, nullptr, nullptr);
                char trozo[4096];
                (void)::recv(c, trozo, sizeof trozo, 0);
                if (caso.respuesta && *caso.respuesta) (void)::send(c, caso.respuesta, 1, MSG_NOSIGNAL);
                // With an empty answer nothing was sent, so the second start sees only the close.
                // The silent case skips this and keeps the connection open until parar, so no
                // close can cut the wait short.
                if (caso.respuesta) ::close(c);
                while (!parar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!caso.respuesta) ::close(c);
            });
        }
        const auto inicio = std::chrono::steady_clock::now();
        const auto toma = tomar_instancia(nombre, {"launcher"});
        const auto tardo = std::chrono::steady_clock::now() - inicio;
        EXPECT_TRUE(toma.segunda) << caso.nombre;
        EXPECT_FALSE(toma.guardia) << caso.nombre;
        EXPECT_NE(toma.aviso, "") << caso.nombre;
        EXPECT_LT(tardo, std::chrono::seconds(10)) << caso.nombre;
        // Has to come before the join, since the thread loops until it is set.
        parar = true;
        if (dueno.joinable()) dueno.join();
        if (oyente >= 0) ::close(oyente);
        ::close(fd);
    }
}

// Lets the calling thread of a root process be refused a file by its mode, as any
// player's process is: capabilities are per thread.
class SinSaltarPermisos {
public:
    SinSaltarPermisos() {
        // Without root there are no such capabilities to give up.
        if (::getuid() != 0) return;
        cabecera_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &cabecera_, datos_) != 0) return;
        // The change is made on a copy, because datos_ must keep the original sets for the
        // destructor.
        auto datos = std::to_array(datos_);
        // The first element covers capabilities 0 to 31, and these two are 1 and 2, so the mask
        // clears the bits of value 6. Only the effective set is touched: they stay permitted,
        // which is what lets the destructor raise them again.
        datos[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        cambiado_ = ::syscall(SYS_capset, &cabecera_, datos.data()) == 0;
    }
    ~SinSaltarPermisos() {
        if (cambiado_) (void)::syscall(SYS_capset, &cabecera_, datos_);
    }

private:
    __user_cap_header_struct cabecera_{};
    __user_cap_data_struct datos_[2]{};
    bool cambiado_ = false;
};

TEST_F(SegundaTest, UnCerrojoSinPermisosNoApagaLaGuardia) {
    // Read only, write only and no access at all: the guard must be able to take the lock in each
    // case, and to recognise it as taken.
    for (const mode_t modo : {0400, 0200, 0000}) {
        {
            const int fd = ::open(cerrojo().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        ASSERT_EQ(::chmod(cerrojo().c_str(), modo), 0);
        // Comes after the file has been prepared and before the guard, so the guard is also
        // destroyed while the permissions still apply.
        const SinSaltarPermisos sin_saltar;
        auto primera = tomar_instancia(nombre, {});
        ASSERT_TRUE(primera.guardia) << std::oct << modo << ": " << primera.aviso;
        const auto segunda = tomar_instancia(nombre, {});
        EXPECT_TRUE(segunda.segunda) << std::oct << modo;
        EXPECT_FALSE(segunda.guardia) << std::oct << modo;
    }
}

TEST_F(SegundaTest, UnaSegundaDesdeUnaCarpetaBorradaSeEntregaIgual) {
    auto primera = tomar_instancia(nombre, {});
    ASSERT_TRUE(primera.guardia) << primera.aviso;
    escuchar(*primera.guardia);
    // The folder is kept open because chdir affects the whole process, and fchdir can return to it
    // without a path.
    const int aqui = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(aqui, 0);
    const auto borrada = carpeta.ruta() / "borrada";
    fs::create_directory(borrada);
    ASSERT_EQ(::chdir(borrada.c_str()), 0);
    fs::remove(borrada);
    // The current folder no longer has a path to report. The start must still be handed over, with
    // an empty folder in its place.
    const auto toma = tomar_instancia(nombre, {"launcher"});
    // Returns before the checks, so that a failed one does not leave later tests in the deleted
    // folder.
    ASSERT_EQ(::fchdir(aqui), 0);
    ::close(aqui);
    EXPECT_TRUE(toma.segunda);
    EXPECT_EQ(toma.aviso, "");
    ASSERT_TRUE(iterar_hasta([&] { return !recibidos.empty(); }));
    EXPECT_EQ(recibidos[0].argumentos, std::vector<std::string>{"launcher"});
    EXPECT_EQ(recibidos[0].carpeta, fs::path());
}

// A process of another user that holds the lock and listens on the socket hears
// nothing from a second start: not its arguments, not its working folder.
TEST_F(InstanciaTest, LaSegundaNoHablaConElProcesoDeOtroUsuario) {
    if (::getuid() != 0) GTEST_SKIP() << "hace falta root para escuchar como otro usuario";
    fs::create_directory(ejecucion());
    ::chmod(ejecucion().c_str(), 0700);
    // Both paths are built before the fork, because the child must not allocate memory.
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
        // The order matters. The lock and the socket are created while still root, because the
        // 0700 folder shuts the other user out. The group goes before the user, since setuid takes
        // away the right to change it. listen comes last because Linux records at that moment the
        // credentials that a connecting peer will see.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || s < 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) != 0 || ::setgid(nadie) != 0 ||
            ::setuid(nadie) != 0 || ::listen(s, 1) != 0)
            ::_exit(2);
        // Tells the parent that the socket is listening, so its connection cannot arrive too
        // early.
        char listo = 'l';
        (void)!::write(tubo[1], &listo, 1);
        pollfd espera{s, POLLIN, 0};
        if (::poll(&espera, 1, 5000) != 1) ::_exit(3);
        const int c = ::accept(s, nullptr, nullptr);
        pollfd datos{c, POLLIN, 0};
        char trozo[256];
        // Exit code 1 means that at least one byte was heard. Silence for 1.5 s, or a close
        // without data, gives 0.
        const bool oido = ::poll(&datos, 1, 1500) == 1 && ::read(c, trozo, sizeof trozo) > 0;
        ::_exit(oido ? 1 : 0);
    }
    ::close(tubo[1]);
    char listo = 0;
    // The parent closed its own writing end first, so if the child dies early this reads 0 bytes
    // and fails instead of hanging.
    ASSERT_EQ(::read(tubo[0], &listo, 1), 1);
    ::close(tubo[0]);

    const auto segunda = tomar_instancia(nombre, {"launcher", "--secreto"});
    EXPECT_FALSE(segunda.guardia);
    int estado = 0;
    // Also collects the child, whose exit code carries the result.
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: el proceso ajeno recibió el mensaje; otro: no llegó a escuchar";
}

}  // namespace
}  // namespace tkvl

#include "plataforma/linux/shell/instancia.hpp"

#include "base/json.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/linux/shell/hilo.hpp"
#include "plataforma/linux/sistema/error.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace tkvl::plataforma::gtk {
namespace {

using Reloj = std::chrono::steady_clock;
using plataforma::Descriptor;

constexpr std::size_t tamano_maximo = 64 * 1024;
// What a later start has, from its connection, to hand over its message; the later
// start waits a little longer for the answer, so a first one that is slow to read it
// is not taken for one that never will.
constexpr auto limite_mensaje = std::chrono::seconds(3);
constexpr auto limite_respuesta = std::chrono::seconds(5);
// How long a later start tries to reach a first one that holds the lock but does not
// listen yet.
constexpr auto limite_conectar = std::chrono::seconds(3);
// Connections read at once; when all are taken the oldest gives way. Far above the
// launchers a player starts at one time.
constexpr std::size_t tope_conexiones = 16;
constexpr std::size_t tope_pendientes = 64;

struct Rutas {
    std::filesystem::path cerrojo, enchufe;
};

// A real folder (not a link) of this user that no one else may enter or write.
bool carpeta_propia(const std::filesystem::path& carpeta) {
    struct stat datos {};
    return ::lstat(carpeta.c_str(), &datos) == 0 && S_ISDIR(datos.st_mode) && datos.st_uid == ::getuid() &&
           (datos.st_mode & 07777) == 0700;
}

std::optional<std::filesystem::path> variable_absoluta(const char* nombre) {
    const char* valor = std::getenv(nombre);
    if (!valor || valor[0] != '/') return std::nullopt;
    return std::filesystem::path(valor);
}

// The user's runtime folder when it is private; otherwise a private folder of the
// user's own under the cache folder. Read from the environment at each call (GLib
// keeps the first answer for good).
std::optional<std::filesystem::path> carpeta_de_guardia() {
    if (auto ejecucion = variable_absoluta("XDG_RUNTIME_DIR"); ejecucion && carpeta_propia(*ejecucion))
        return ejecucion;
    auto cache = variable_absoluta("XDG_CACHE_HOME");
    if (!cache) {
        const auto casa = variable_absoluta("HOME");
        if (!casa) return std::nullopt;
        cache = *casa / ".cache";
    }
    std::error_code error;
    std::filesystem::create_directories(*cache, error);
    const auto privada = *cache / ("tkvl-" + std::to_string(::getuid()));
    if (::mkdir(privada.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    // mkdir leaves an existing entry as it is: it must pass the same test.
    if (!carpeta_propia(privada)) return std::nullopt;
    return privada;
}

std::optional<Rutas> rutas_de(const std::string& nombre) {
    const auto carpeta = carpeta_de_guardia();
    if (!carpeta) return std::nullopt;
    return Rutas{*carpeta / (nombre + ".lock"), *carpeta / (nombre + ".sock")};
}

// Whether the other end of a connected socket runs as this user.
bool mismo_usuario(int enchufe) {
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    return ::getsockopt(enchufe, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) == 0 && credenciales.uid == ::getuid();
}

int milisegundos_hasta(Reloj::time_point fin) {
    const auto resto = std::chrono::ceil<std::chrono::milliseconds>(fin - Reloj::now()).count();
    return static_cast<int>(std::clamp<long long>(resto, 0, 60'000));
}

std::optional<sockaddr_un> direccion_de(const std::filesystem::path& ruta) {
    sockaddr_un direccion{};
    direccion.sun_family = AF_UNIX;
    const std::string texto = ruta.string();
    if (texto.size() >= sizeof direccion.sun_path) return std::nullopt;
    std::memcpy(direccion.sun_path, texto.c_str(), texto.size() + 1);
    return direccion;
}

// The first process's side: one thread that accepts and reads every later start at once,
// each with one deadline for its whole message, so no peer that drips, sends rubbish or
// stays silent holds the others up. It runs from the moment the socket exists; what
// comes before `escuchar` waits for the handler.
class GuardiaUnix final : public GuardiaInstancia {
public:
    GuardiaUnix(Descriptor cerrojo, Descriptor oyente, Descriptor despertar)
        : cerrojo_(std::move(cerrojo)), oyente_(std::move(oyente)), despertar_(std::move(despertar)),
          hilo_([this] { atender(); }) {}
    ~GuardiaUnix() override {
        const std::uint64_t uno = 1;
        (void)!::write(despertar_.valor(), &uno, sizeof uno);
        hilo_.join();
    }

    void escuchar(AlSegundoArranque al_segundo) override {
        std::vector<AvisoSegunda> antes;
        std::shared_ptr<AlSegundoArranque> al;
        {
            std::lock_guard bloqueo(cerrojo_avisos_);
            al_segundo_ = std::make_shared<AlSegundoArranque>(std::move(al_segundo));
            al = al_segundo_;
            antes.swap(pendientes_);
        }
        for (auto& aviso : antes) entregar(al, std::move(aviso));
    }

private:
    struct Cliente {
        Descriptor fd;
        std::string recibido;
        Reloj::time_point hasta;
    };

    static bool entregar(const std::shared_ptr<AlSegundoArranque>& al, AvisoSegunda aviso) {
        return encolar_en_principal([al, aviso = std::move(aviso)]() mutable {
            (*al)(std::move(aviso.argumentos), std::move(aviso.carpeta));
        });
    }

    // True when the start was taken: handed to the main loop, or kept for the handler.
    bool tomar(AvisoSegunda aviso) {
        std::shared_ptr<AlSegundoArranque> al;
        {
            std::lock_guard bloqueo(cerrojo_avisos_);
            if (!al_segundo_) {
                if (pendientes_.size() >= tope_pendientes) return false;
                pendientes_.push_back(std::move(aviso));
                return true;
            }
            al = al_segundo_;
        }
        return entregar(al, std::move(aviso));
    }

    void aceptar(std::deque<Cliente>& clientes) {
        while (true) {
            Descriptor fd(::accept4(oyente_.valor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd.abierto()) {
                // Out of descriptors: the socket stays readable, so it is left alone a moment.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                    pausa_hasta_ = Reloj::now() + std::chrono::milliseconds(100);
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            // Only the same user may bring the window up.
            if (!mismo_usuario(fd.valor())) continue;
            if (clientes.size() >= tope_conexiones) clientes.pop_front();
            clientes.push_back(Cliente{std::move(fd), {}, Reloj::now() + limite_mensaje});
        }
    }

    // False once the connection is done with (answered or dropped).
    bool leer(Cliente& cliente) {
        char trozo[4096];
        while (true) {
            const auto leidos = ::recv(cliente.fd.valor(), trozo, sizeof trozo, 0);
            if (leidos < 0 && errno == EINTR) continue;
            if (leidos < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
            if (leidos == 0) return false;
            const std::size_t desde = cliente.recibido.size();
            cliente.recibido.append(trozo, static_cast<std::size_t>(leidos));
            if (const auto fin = cliente.recibido.find('\n', desde); fin != std::string::npos) {
                auto aviso = leer_aviso_segunda(std::string_view(cliente.recibido).substr(0, fin));
                if (aviso && tomar(std::move(*aviso)))
                    (void)::send(cliente.fd.valor(), "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                return false;
            }
            if (cliente.recibido.size() >= tamano_maximo) return false;
        }
    }

    void atender() noexcept {
        borde("guardia de instancia", [&] {
            std::deque<Cliente> clientes;  // oldest first
            std::vector<pollfd> esperas;
            while (true) {
                const auto ahora = Reloj::now();
                std::erase_if(clientes, [&](const Cliente& c) { return c.hasta <= ahora; });
                const bool en_pausa = ahora < pausa_hasta_;
                esperas.assign({{despertar_.valor(), POLLIN, 0}, {en_pausa ? -1 : oyente_.valor(), POLLIN, 0}});
                auto hasta = en_pausa ? pausa_hasta_ : Reloj::time_point::max();
                for (const auto& cliente : clientes) {
                    esperas.push_back({cliente.fd.valor(), POLLIN, 0});
                    hasta = std::min(hasta, cliente.hasta);
                }
                const int espera = hasta == Reloj::time_point::max() ? -1 : milisegundos_hasta(hasta);
                if (::poll(esperas.data(), esperas.size(), espera) < 0 && errno != EINTR) return;
                if (esperas[0].revents) return;
                // Read before accepting: the accept may drop the oldest.
                std::deque<Cliente> siguen;
                for (std::size_t i = 0; i < clientes.size(); ++i)
                    if (!esperas[i + 2].revents || leer(clientes[i])) siguen.push_back(std::move(clientes[i]));
                clientes.swap(siguen);
                if (esperas[1].revents) aceptar(clientes);
            }
        });
    }

    Descriptor cerrojo_, oyente_, despertar_;
    Reloj::time_point pausa_hasta_{};
    std::mutex cerrojo_avisos_;
    std::shared_ptr<AlSegundoArranque> al_segundo_;
    std::vector<AvisoSegunda> pendientes_;
    std::thread hilo_;
};

// Hands the command line to the running process; why not when it did not take it.
std::optional<std::string> avisar_a_la_primera(const Rutas& rutas, const std::vector<std::string>& argumentos) {
    // The working folder may be gone: the arguments still go.
    std::error_code sin_carpeta;
    const auto carpeta = std::filesystem::current_path(sin_carpeta);
    const Json mensaje = {{"argumentos", argumentos}, {"carpeta", sin_carpeta ? std::string() : carpeta.string()}};
    const std::string texto = json_compacto(mensaje) + "\n";
    const auto direccion = direccion_de(rutas.enchufe);
    if (!direccion) return "la ruta de la guardia es demasiado larga";

    // The first process may hold the lock a moment before it listens.
    Descriptor enchufe;
    const auto conectar_hasta = Reloj::now() + limite_conectar;
    int fallo = 0;
    while (true) {
        enchufe = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!enchufe.abierto()) return std::string("sin enchufe: ") + error_sistema();
        if (::connect(enchufe.valor(), reinterpret_cast<const sockaddr*>(&*direccion), sizeof *direccion) == 0) break;
        fallo = errno;
        if (Reloj::now() >= conectar_hasta)
            return std::string("el launcher que ya está abierto no escucha: ") + error_sistema(fallo);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The arguments and the working folder go to this user's own process only.
    if (!mismo_usuario(enchufe.valor())) return "la guardia la tiene un proceso de otro usuario";

    // One deadline for the whole message and its answer.
    const auto hasta = Reloj::now() + limite_respuesta;
    std::string_view resto = texto;
    while (!resto.empty()) {
        pollfd espera{enchufe.valor(), POLLOUT, 0};
        if (::poll(&espera, 1, milisegundos_hasta(hasta)) == 0)
            return "el launcher que ya está abierto no recibe el arranque";
        const auto enviados = ::send(enchufe.valor(), resto.data(), resto.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (enviados < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (enviados < 0) return std::string("el launcher que ya está abierto ha cortado: ") + error_sistema();
        resto.remove_prefix(static_cast<std::size_t>(enviados));
    }
    while (true) {
        pollfd espera{enchufe.valor(), POLLIN, 0};
        if (::poll(&espera, 1, milisegundos_hasta(hasta)) == 0) return "el launcher que ya está abierto no contesta";
        char respuesta = 0;
        const auto leidos = ::recv(enchufe.valor(), &respuesta, 1, MSG_DONTWAIT);
        if (leidos < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (leidos == 1 && respuesta == '1') return std::nullopt;
        if (leidos == 1) return "el launcher que ya está abierto contesta otra cosa";
        return "el launcher que ya está abierto ha cerrado sin tomar el arranque";
    }
}

// The lock only needs a descriptor, not the right to write: a lock file that lost its
// write or read right (its owner's doing) gets them back rather than leave the guard off.
Descriptor abrir_cerrojo(const std::filesystem::path& ruta) {
    Descriptor cerrojo(::open(ruta.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (cerrojo.abierto() || errno != EACCES) return cerrojo;
    struct stat datos {};
    if (::lstat(ruta.c_str(), &datos) != 0 || !S_ISREG(datos.st_mode) || ::chmod(ruta.c_str(), 0600) != 0) return cerrojo;
    return Descriptor(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
}

}  // namespace

std::optional<AvisoSegunda> leer_aviso_segunda(std::string_view linea) {
    const auto json = leer_json(linea);
    if (!json || !json->is_object()) return std::nullopt;
    AvisoSegunda aviso;
    if (const auto it = json->find("argumentos"); it != json->end() && it->is_array())
        for (const auto& a : *it)
            if (a.is_string()) aviso.argumentos.push_back(a.get<std::string>());
    if (const auto it = json->find("carpeta"); it != json->end() && it->is_string()) aviso.carpeta = it->get<std::string>();
    return aviso;
}

TomaInstancia tomar_instancia(const std::string& nombre, const std::vector<std::string>& argumentos) {
    const auto encontradas = rutas_de(nombre);
    if (!encontradas) return {false, nullptr, "no hay una carpeta privada para la guardia"};
    const Rutas& rutas = *encontradas;
    Descriptor cerrojo = abrir_cerrojo(rutas.cerrojo);
    if (!cerrojo.abierto()) return {false, nullptr, "no se puede abrir " + rutas.cerrojo.string() + ": " + error_sistema()};
    if (::flock(cerrojo.valor(), LOCK_EX | LOCK_NB) != 0) {
        cerrojo.cerrar();
        // Another process holds the guard: this one ends, saying why when it was not told.
        auto fallo = avisar_a_la_primera(rutas, argumentos);
        return {true, nullptr, fallo ? "el segundo arranque no ha llegado al primero: " + *fallo : std::string()};
    }
    // The lock is ours: a socket left by a process that died is stale.
    ::unlink(rutas.enchufe.c_str());
    const auto direccion = direccion_de(rutas.enchufe);
    if (!direccion) return {false, nullptr, "la ruta de la guardia es demasiado larga"};
    Descriptor oyente(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    Descriptor despertar(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const bool escuchando = oyente.abierto() && despertar.abierto() &&
                            ::bind(oyente.valor(), reinterpret_cast<const sockaddr*>(&*direccion), sizeof *direccion) == 0 &&
                            ::listen(oyente.valor(), SOMAXCONN) == 0;
    if (!escuchando) return {false, nullptr, std::string("no se puede escuchar: ") + error_sistema()};
    ::chmod(rutas.enchufe.c_str(), 0600);
    return {false, std::make_unique<GuardiaUnix>(std::move(cerrojo), std::move(oyente), std::move(despertar)), {}};
}

}  // namespace tkvl::plataforma::gtk

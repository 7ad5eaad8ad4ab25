#include "plataforma/linux/shell/instancia.hpp"

#include "base/json.hpp"
#include "plataforma/linux/shell/hilo.hpp"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace tkvl::plataforma::gtk {
namespace {

constexpr gsize tamano_maximo = 64 * 1024;
constexpr guint limite_segundos = 3;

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
bool mismo_usuario(GSocket* enchufe) {
    GCredentials* credenciales = g_socket_get_credentials(enchufe, nullptr);
    const bool mismo = credenciales && g_credentials_get_unix_user(credenciales, nullptr) == ::getuid();
    if (credenciales) g_object_unref(credenciales);
    return mismo;
}

// Reads one message up to its line feed, within the size and time limits.
std::optional<std::string> leer_mensaje(GSocket* enchufe) {
    std::string mensaje;
    char trozo[4096];
    while (mensaje.size() < tamano_maximo) {
        const gssize leidos = g_socket_receive(enchufe, trozo, sizeof trozo, nullptr, nullptr);
        if (leidos <= 0) return std::nullopt;
        mensaje.append(trozo, static_cast<std::size_t>(leidos));
        if (const auto fin = mensaje.find('\n'); fin != std::string::npos) return mensaje.substr(0, fin);
    }
    return std::nullopt;
}

class GuardiaUnix final : public GuardiaInstancia {
public:
    GuardiaUnix(int cerrojo, GSocketService* servicio) : cerrojo_(cerrojo), servicio_(servicio) {}
    ~GuardiaUnix() override {
        g_socket_service_stop(servicio_);
        g_socket_listener_close(G_SOCKET_LISTENER(servicio_));
        g_object_unref(servicio_);
        ::close(cerrojo_);
    }

    void escuchar(AlSegundoArranque al_segundo) override {
        // The handler's data lives with the service, which outlasts its running handlers.
        auto* datos = new std::shared_ptr<AlSegundoArranque>(std::make_shared<AlSegundoArranque>(std::move(al_segundo)));
        g_signal_connect_data(servicio_, "run", G_CALLBACK(al_conectar), datos,
                              [](gpointer p, GClosure*) noexcept { delete static_cast<std::shared_ptr<AlSegundoArranque>*>(p); },
                              GConnectFlags{});
        g_socket_service_start(servicio_);
    }

private:
    // Runs on a thread of the threaded service: blocking reads with a time limit.
    static gboolean al_conectar(GThreadedSocketService*, GSocketConnection* conexion, GObject*, gpointer datos) noexcept {
        const auto al_segundo = *static_cast<std::shared_ptr<AlSegundoArranque>*>(datos);
        borde("segundo arranque", [&] {
            GSocket* enchufe = g_socket_connection_get_socket(conexion);
            g_socket_set_timeout(enchufe, limite_segundos);
            // Only the same user may bring the window up.
            if (!mismo_usuario(enchufe)) return;
            const auto mensaje = leer_mensaje(enchufe);
            const auto json = mensaje ? leer_json(*mensaje) : std::nullopt;
            if (!json || !json->is_object()) return;
            std::vector<std::string> argumentos;
            if (const auto it = json->find("argumentos"); it != json->end() && it->is_array())
                for (const auto& a : *it)
                    if (a.is_string()) argumentos.push_back(a.get<std::string>());
            std::filesystem::path carpeta;
            if (const auto it = json->find("carpeta"); it != json->end() && it->is_string())
                carpeta = it->get<std::string>();
            encolar_en_principal([al = al_segundo, argumentos = std::move(argumentos),
                                  carpeta = std::move(carpeta)]() mutable { (*al)(std::move(argumentos), std::move(carpeta)); });
            g_socket_send(enchufe, "1", 1, nullptr, nullptr);
        });
        return FALSE;
    }

    int cerrojo_;
    GSocketService* servicio_;
};

// Hands the command line to the running process; true when it took it.
bool avisar_a_la_primera(const Rutas& rutas, const std::vector<std::string>& argumentos) {
    Json mensaje = {{"argumentos", argumentos}, {"carpeta", std::filesystem::current_path().string()}};
    const std::string texto = json_compacto(mensaje) + "\n";
    // The first process may hold the lock a moment before it listens.
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(limite_segundos);
    do {
        GSocket* enchufe = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr);
        if (!enchufe) return false;
        g_socket_set_timeout(enchufe, limite_segundos);
        GSocketAddress* direccion = g_unix_socket_address_new(rutas.enchufe.c_str());
        const bool conectado = g_socket_connect(enchufe, direccion, nullptr, nullptr);
        g_object_unref(direccion);
        if (conectado) {
            // The arguments and the working folder go to this user's own process only.
            bool tomado = mismo_usuario(enchufe) && g_socket_send(enchufe, texto.data(), texto.size(), nullptr, nullptr) ==
                          static_cast<gssize>(texto.size());
            char ack = 0;
            tomado = tomado && g_socket_receive(enchufe, &ack, 1, nullptr, nullptr) == 1 && ack == '1';
            g_object_unref(enchufe);
            return tomado;
        }
        g_object_unref(enchufe);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < hasta);
    return false;
}

}  // namespace

TomaInstancia tomar_instancia(const std::string& nombre, const std::vector<std::string>& argumentos) {
    const auto encontradas = rutas_de(nombre);
    if (!encontradas) return {false, nullptr, "no hay una carpeta privada para la guardia"};
    const Rutas& rutas = *encontradas;
    const int cerrojo = ::open(rutas.cerrojo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (cerrojo < 0) return {false, nullptr, "no se puede abrir " + rutas.cerrojo.string()};
    if (::flock(cerrojo, LOCK_EX | LOCK_NB) != 0) {
        ::close(cerrojo);
        avisar_a_la_primera(rutas, argumentos);
        // Another process holds the guard: this one ends, told or not.
        return {true, nullptr, {}};
    }
    // The lock is ours: a socket left by a process that died is stale.
    ::unlink(rutas.enchufe.c_str());
    GSocketService* servicio = g_threaded_socket_service_new(2);
    GSocketAddress* direccion = g_unix_socket_address_new(rutas.enchufe.c_str());
    GError* fallo = nullptr;
    const bool escuchando = g_socket_listener_add_address(G_SOCKET_LISTENER(servicio), direccion, G_SOCKET_TYPE_STREAM,
                                                          G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &fallo);
    g_object_unref(direccion);
    if (!escuchando) {
        std::string aviso = fallo ? fallo->message : "no se puede escuchar";
        g_clear_error(&fallo);
        g_object_unref(servicio);
        ::close(cerrojo);
        return {false, nullptr, aviso};
    }
    ::chmod(rutas.enchufe.c_str(), 0600);
    g_socket_service_stop(servicio);  // accepts once `escuchar` has a handler
    return {false, std::make_unique<GuardiaUnix>(cerrojo, servicio), {}};
}

}  // namespace tkvl::plataforma::gtk

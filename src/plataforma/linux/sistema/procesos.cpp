// Child processes on Linux: posix_spawn, a pipe for the output, a pidfd for the end.
#include "plataforma/procesos.hpp"

#include "plataforma/archivo.hpp"
#include "plataforma/linux/sistema/error.hpp"
#include "plataforma/sistema.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace tkvl::plataforma {
namespace {

using Reloj = std::chrono::steady_clock;

std::vector<std::string> entorno_hijo(const OrdenProceso& orden) {
    std::map<std::string, std::string> variables;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view par(*e);
        const auto igual = par.find('=');
        if (igual == std::string_view::npos) continue;
        variables[std::string(par.substr(0, igual))] = std::string(par.substr(igual + 1));
    }
    for (const auto& [nombre, valor] : orden.entorno) variables[nombre] = valor;
    std::vector<std::string> pares;
    for (const auto& [nombre, valor] : variables) pares.push_back(nombre + "=" + valor);
    return pares;
}

std::vector<char*> punteros(std::vector<std::string>& textos) {
    std::vector<char*> lista;
    for (auto& texto : textos) lista.push_back(texto.data());
    lista.push_back(nullptr);
    return lista;
}

int milisegundos_hasta(Reloj::time_point fin) {
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
    return resto <= 0 ? 0 : static_cast<int>(std::min<long long>(resto, 60'000));
}

void esperar_sin_prisa(pid_t pid) {
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
}

// The children being waited for, each the leader of its own group. A pid leaves the set
// before it is reaped, so it never names a process that took the number since.
struct Vigilados {
    std::mutex cerrojo;
    std::set<pid_t> pids;
    bool cerrado = false;
};

Vigilados& vigilados() {
    // Used on the way out, after other statics may be gone.
    static auto* unico = new Vigilados;
    return *unico;
}

void olvidar(pid_t pid) {
    auto& v = vigilados();
    std::lock_guard bloqueo(v.cerrojo);
    v.pids.erase(pid);
}

}  // namespace

std::optional<std::filesystem::path> buscar_en_path(std::string_view nombre) {
    if (nombre.empty() || nombre.find('/') != std::string_view::npos) return std::nullopt;
    const auto path = variable_entorno("PATH");
    if (!path) return std::nullopt;
    std::string_view resto = *path;
    while (true) {
        const auto dos_puntos = resto.find(':');
        const std::string_view carpeta = resto.substr(0, dos_puntos);
        if (!carpeta.empty()) {
            const auto candidato = std::filesystem::path(carpeta) / nombre;
            std::error_code error;
            if (std::filesystem::is_regular_file(candidato, error) && ::access(candidato.c_str(), X_OK) == 0)
                return candidato;
        }
        if (dos_puntos == std::string_view::npos) return std::nullopt;
        resto.remove_prefix(dos_puntos + 1);
    }
}

Resultado<FinProceso> ejecutar(const OrdenProceso& orden) {
    const std::string nombre = orden.programa.string();
    // The held file is descriptor 3 in the child and runs through its /proc link: a
    // script's interpreter opens that same link, so it must stay open across exec.
    constexpr int fd_programa = 3;
    const auto programa = orden.abierto ? std::optional<std::filesystem::path>("/proc/self/fd/3")
                          : nombre.find('/') == std::string::npos ? buscar_en_path(nombre)
                                                                  : std::optional<std::filesystem::path>(orden.programa);
    if (!programa) return Fallo{"no se encuentra " + nombre};
    const bool capturar = orden.capturar_salida && !orden.separado;

    int extremos[2] = {-1, -1};
    if (capturar && ::pipe2(extremos, O_CLOEXEC) != 0) return Fallo{error_sistema()};
    Descriptor lectura(extremos[0]), escritura(extremos[1]);
    // A copy above the standard descriptors, so that setting those up cannot clobber it.
    Descriptor copia_programa(orden.abierto ? ::fcntl(orden.abierto->descriptor(), F_DUPFD_CLOEXEC, 10) : -1);
    if (orden.abierto && copia_programa.valor() < 0)
        return Fallo{error_sistema(orden.abierto->abierto() ? errno : EBADF)};

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    if (capturar) posix_spawn_file_actions_adddup2(&acciones, escritura.valor(), 1);
    else posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    // dup2 leaves the copy open across exec.
    if (orden.abierto) posix_spawn_file_actions_adddup2(&acciones, copia_programa.valor(), fd_programa);
    // Nothing else of the launcher's (sockets, files) reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&acciones, orden.abierto ? fd_programa + 1 : 3);

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    // The child starts with no blocked signals and default dispositions, whatever the
    // launcher's threads have set.
    sigset_t vacio, todas;
    sigemptyset(&vacio);
    sigfillset(&todas);
    posix_spawnattr_setsigmask(&atributos, &vacio);
    posix_spawnattr_setsigdefault(&atributos, &todas);
    short banderas = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A group of its own so that the limit ends what it started too.
    banderas |= orden.separado ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&atributos, banderas);
    posix_spawnattr_setpgroup(&atributos, 0);

    std::vector<std::string> argumentos{nombre};
    argumentos.insert(argumentos.end(), orden.argumentos.begin(), orden.argumentos.end());
    auto entorno = entorno_hijo(orden);
    auto argv = punteros(argumentos);
    auto envp = punteros(entorno);
    pid_t pid = -1;
    int fallo = 0;
    {
        // Started and recorded in one step, so that the way out misses none.
        auto& v = vigilados();
        std::unique_lock bloqueo(v.cerrojo, std::defer_lock);
        if (!orden.separado) bloqueo.lock();
        fallo = !orden.separado && v.cerrado
                    ? ECANCELED
                    : ::posix_spawn(&pid, programa->c_str(), &acciones, &atributos, argv.data(), envp.data());
        if (fallo == 0 && !orden.separado) v.pids.insert(pid);
    }
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    escritura.cerrar();
    copia_programa.cerrar();
    if (fallo != 0) return Fallo{error_sistema(fallo)};
    FinProceso resultado;
    if (orden.separado) {
        // Reaped when it ends, so that it never lingers as a zombie.
        std::thread([pid] { esperar_sin_prisa(pid); }).detach();
        return resultado;
    }

    const bool con_limite = orden.limite.count() > 0;
    const auto fin = Reloj::now() + orden.limite;
    Descriptor fin_hijo(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    bool salida_abierta = capturar;
    bool vivo = true;
    while (vivo || salida_abierta) {
        pollfd esperas[2];
        nfds_t cuantas = 0;
        if (salida_abierta) esperas[cuantas++] = {lectura.valor(), POLLIN, 0};
        if (vivo && fin_hijo.valor() >= 0) esperas[cuantas++] = {fin_hijo.valor(), POLLIN, 0};
        int espera = con_limite ? milisegundos_hasta(fin) : -1;
        // Without a pidfd the end is polled.
        if (vivo && fin_hijo.valor() < 0) espera = espera < 0 ? 20 : std::min(espera, 20);
        const int listos = ::poll(esperas, cuantas, espera);
        if (listos < 0 && errno != EINTR) break;
        if (salida_abierta && listos > 0 && (esperas[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char trozo[8192];
            const auto leidos = ::read(lectura.valor(), trozo, sizeof trozo);
            if (leidos > 0) resultado.salida.append(trozo, static_cast<std::size_t>(leidos));
            else if (leidos == 0 || errno != EINTR) salida_abierta = false;
        }
        if (vivo) {
            // Seen ended but not yet reaped: out of the set first.
            siginfo_t info{};
            const int visto = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if (visto == 0 && info.si_pid == pid) {
                olvidar(pid);
                int estado = 0;
                while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
                }
                vivo = false;
                if (WIFEXITED(estado)) resultado.codigo = WEXITSTATUS(estado);
            } else if (visto < 0 && errno != EINTR) {
                vivo = false;
            }
        }
        if (con_limite && (vivo || salida_abierta) && Reloj::now() >= fin) {
            resultado.agotado = true;
            resultado.codigo.reset();
            ::kill(-pid, SIGKILL);
            olvidar(pid);
            if (vivo) esperar_sin_prisa(pid);
            break;
        }
    }
    // Left unreaped (the wait failed): its number is still its own.
    if (vivo) olvidar(pid);
    return resultado;
}

void terminar_hijos() {
    auto& v = vigilados();
    std::lock_guard bloqueo(v.cerrojo);
    v.cerrado = true;
    for (const pid_t pid : v.pids) ::kill(-pid, SIGKILL);
}

}  // namespace tkvl::plataforma

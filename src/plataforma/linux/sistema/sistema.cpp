// Folders, the executable's path, the clock and plain file appends on Linux.
#include "plataforma/sistema.hpp"

#include "base/texto.hpp"
#include "plataforma/linux/sistema/error.hpp"
#include "plataforma/linux/sistema/tiempo.hpp"
#include "plataforma/linux/sistema/xdg.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace tkvl::plataforma {
namespace {

std::optional<std::filesystem::path> carpeta_xdg(const char* variable, const char* relativa) {
    if (auto valor = variable_entorno(variable); valor && !valor->empty()) return std::filesystem::path(*valor);
    if (auto casa = variable_entorno("HOME"); casa && !casa->empty()) return std::filesystem::path(*casa) / relativa;
    return std::nullopt;
}

// One write call: what it did not take is a failure, never retried.
Hecho escribir_de_una_vez(int fd, std::string_view datos) {
    const ssize_t escritos = ::write(fd, datos.data(), datos.size());
    if (escritos < 0) return Fallo{error_sistema()};
    if (static_cast<std::size_t>(escritos) != datos.size()) return Fallo{"escritura incompleta"};
    return {};
}

}  // namespace

std::optional<std::filesystem::path> carpeta_xdg_configuracion() { return carpeta_xdg("XDG_CONFIG_HOME", ".config"); }
std::optional<std::filesystem::path> carpeta_xdg_datos() { return carpeta_xdg("XDG_DATA_HOME", ".local/share"); }

std::optional<std::string> variable_entorno(const char* nombre) {
    const char* valor = std::getenv(nombre);
    if (!valor || !utf8_valido(valor)) return std::nullopt;
    return std::string(valor);
}

Hecho quitar_variable_entorno(const char* nombre) {
    if (::unsetenv(nombre) != 0) return Fallo{error_sistema()};
    return {};
}

std::optional<std::filesystem::path> carpeta_appdata() {
    if (auto valor = variable_entorno("APPDATA")) return std::filesystem::path(*valor);
    return carpeta_xdg_configuracion();
}

std::optional<std::filesystem::path> carpeta_localappdata() {
    if (auto valor = variable_entorno("LOCALAPPDATA")) return std::filesystem::path(*valor);
    return carpeta_xdg_datos();
}

DatosEquipo datos_equipo() {
    DatosEquipo datos;
    if (utsname nombre{}; ::uname(&nombre) == 0 && nombre.release[0] != '\0')
        datos.sistema = utf8_con_reemplazo(std::string("Linux ") + nombre.release);
    if (struct sysinfo memoria {}; ::sysinfo(&memoria) == 0 && memoria.totalram > 0)
        datos.memoria = static_cast<std::uint64_t>(memoria.totalram) * (memoria.mem_unit ? memoria.mem_unit : 1);
    // The first processor's "model name" line; some systems have none.
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string linea; std::getline(cpuinfo, linea);) {
        const auto dos_puntos = linea.find(':');
        if (dos_puntos == std::string::npos) continue;
        auto clave = linea.substr(0, dos_puntos);
        while (!clave.empty() && (clave.back() == ' ' || clave.back() == '\t')) clave.pop_back();
        if (clave != "model name") continue;
        datos.procesador = utf8_con_reemplazo(linea.substr(dos_puntos + 1));
        break;
    }
    return datos;
}

std::filesystem::path ruta_ejecutable() {
    std::error_code error;
    auto ruta = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : ruta;
}

namespace {

// A new file only: whatever is at the name (a leftover, a link, a second name of someone's
// file, a named pipe) is removed, never opened, and the mode is the one given here.
int crear_nuevo(const std::filesystem::path& ruta, mode_t modo) {
    constexpr int opciones = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(ruta.c_str(), opciones, modo);
    if (fd < 0 && errno == EEXIST && ::unlink(ruta.c_str()) == 0) fd = ::open(ruta.c_str(), opciones, modo);
    return fd;
}

}  // namespace

Hecho reemplazar_archivo(const std::filesystem::path& ruta, std::string_view datos, bool privado) {
    auto temporal = ruta;
    temporal += "." + std::to_string(::getpid()) + ".tmp";
    const int fd = crear_nuevo(temporal, privado ? 0600 : 0644);
    if (fd < 0) return Fallo{error_sistema()};
    auto hecho = escribir_de_una_vez(fd, datos);
    if (hecho && ::fsync(fd) != 0) hecho = Fallo{error_sistema()};
    ::close(fd);
    if (hecho && ::rename(temporal.c_str(), ruta.c_str()) != 0) hecho = Fallo{error_sistema()};
    if (!hecho) ::unlink(temporal.c_str());
    return hecho;
}

Hecho anadir_a_archivo(const std::filesystem::path& ruta, std::string_view datos) {
    // A named pipe in the log's place takes the line only when someone reads it; a link
    // there would add the line to whatever file it points to.
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) return Fallo{error_sistema()};
    auto hecho = escribir_de_una_vez(fd, datos);
    ::close(fd);
    return hecho;
}

void apartar_si_mayor(const std::filesystem::path& ruta, const std::filesystem::path& destino,
                      std::uintmax_t limite) {
    // This process's writers wait for each other only, for as long as a move takes.
    static std::mutex cerrojo;
    const std::lock_guard bloqueo(cerrojo);
    struct stat datos {};
    if (::lstat(ruta.c_str(), &datos) != 0 || static_cast<std::uintmax_t>(datos.st_size) <= limite) return;
    // Under an exclusive lock on the old file, move it only when the name still points
    // at it: another launcher's writer that moved it first leaves a fresh file here.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    // Never waits: a lock held by another program only puts the move off to a later line.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat abierto {}, actual {};
        if (::fstat(fd, &abierto) == 0 && ::lstat(ruta.c_str(), &actual) == 0 && abierto.st_ino == actual.st_ino &&
            abierto.st_dev == actual.st_dev && static_cast<std::uintmax_t>(actual.st_size) > limite)
            ::rename(ruta.c_str(), destino.c_str());
    }
    ::close(fd);
}

std::uint64_t reloj_unidades_1601() {
    timespec ahora{};
    ::clock_gettime(CLOCK_REALTIME, &ahora);
    return static_cast<std::uint64_t>(std::max<std::int64_t>(unidades_1601(ahora), 0));
}

}  // namespace tkvl::plataforma

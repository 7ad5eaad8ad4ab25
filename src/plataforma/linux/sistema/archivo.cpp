// Written and held files on Linux: plain descriptors, no stdio buffering.
#include "plataforma/archivo.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tkvl::plataforma {
namespace {

std::string error_sistema(int codigo = errno) { return std::strerror(codigo); }

constexpr std::uint64_t tramo_escritura = 8u << 20;

void cerrar_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ArchivoEscritura::~ArchivoEscritura() { cerrar(); }
ArchivoEscritura::ArchivoEscritura(ArchivoEscritura&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), escritos_(otro.escritos_), enviados_(otro.enviados_) {}
ArchivoEscritura& ArchivoEscritura::operator=(ArchivoEscritura&& otro) noexcept {
    if (this != &otro) {
        cerrar();
        fd_ = std::exchange(otro.fd_, -1);
        escritos_ = otro.escritos_;
        enviados_ = otro.enviados_;
    }
    return *this;
}

Hecho ArchivoEscritura::crear(const std::filesystem::path& ruta) {
    cerrar();
    if (::unlink(ruta.c_str()) != 0 && errno != ENOENT) return Fallo{error_sistema()};
    fd_ = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    escritos_ = enviados_ = 0;
    if (fd_ < 0) return Fallo{error_sistema()};
    return {};
}

Hecho ArchivoEscritura::escribir(std::string_view datos) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    while (!datos.empty()) {
        const auto escritos = ::write(fd_, datos.data(), datos.size());
        if (escritos < 0) {
            if (errno == EINTR) continue;
            return Fallo{error_sistema()};
        }
        datos.remove_prefix(static_cast<std::size_t>(escritos));
        escritos_ += static_cast<std::uint64_t>(escritos);
    }
    // Start writing back what has piled up, so that the flush at the end waits for
    // little; the download goes on meanwhile.
    if (escritos_ - enviados_ >= tramo_escritura) {
        ::sync_file_range(fd_, static_cast<off_t>(enviados_), static_cast<off_t>(escritos_ - enviados_),
                          SYNC_FILE_RANGE_WRITE);
        enviados_ = escritos_;
    }
    return {};
}

Hecho ArchivoEscritura::volcar() {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    // Also reports a write the kernel could not finish later (a full disk, an I/O error).
    while (::fdatasync(fd_) != 0)
        if (errno != EINTR) return Fallo{error_sistema()};
    return {};
}

void ArchivoEscritura::cerrar() { cerrar_fd(fd_); }

ArchivoRetenido::~ArchivoRetenido() { cerrar(); }
ArchivoRetenido::ArchivoRetenido(ArchivoRetenido&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), copia_(std::exchange(otro.copia_, -1)) {}
ArchivoRetenido& ArchivoRetenido::operator=(ArchivoRetenido&& otro) noexcept {
    if (this != &otro) {
        cerrar();
        fd_ = std::exchange(otro.fd_, -1);
        copia_ = std::exchange(otro.copia_, -1);
    }
    return *this;
}

Hecho ArchivoRetenido::abrir(const std::filesystem::path& ruta) {
    cerrar();
    int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fallo{error_sistema()};
    struct stat datos {};
    int codigo = 0;
    if (::fstat(fd, &datos) != 0) codigo = errno;
    else if (!S_ISREG(datos.st_mode)) codigo = EINVAL;
    // Owner read and execute only: nobody writes to it through a new open.
    else if (::fchmod(fd, S_IRUSR | S_IXUSR) != 0) codigo = errno;
    int copia = -1;
    // The owner can make the file writable again; the sealed copy nobody can change.
    if (codigo == 0 && (copia = ::memfd_create("instalador", MFD_CLOEXEC | MFD_ALLOW_SEALING)) < 0) codigo = errno;
    if (codigo != 0) {
        ::close(fd);
        return Fallo{error_sistema(codigo)};
    }
    fd_ = fd;
    copia_ = copia;
    return {};
}

Resultado<std::size_t> ArchivoRetenido::leer(std::span<char> destino) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    while (true) {
        const auto leidos = ::read(fd_, destino.data(), destino.size());
        if (leidos < 0 && errno == EINTR) continue;
        if (leidos < 0) return Fallo{error_sistema()};
        for (std::size_t hechos = 0; copia_ >= 0 && hechos < static_cast<std::size_t>(leidos);) {
            const auto escritos = ::write(copia_, destino.data() + hechos, static_cast<std::size_t>(leidos) - hechos);
            if (escritos < 0 && errno == EINTR) continue;
            if (escritos < 0) return Fallo{error_sistema()};
            hechos += static_cast<std::size_t>(escritos);
        }
        return static_cast<std::size_t>(leidos);
    }
}

Hecho ArchivoRetenido::sellar() {
    if (fd_ < 0 || copia_ < 0) return Fallo{error_sistema(EBADF)};
    if (::fcntl(copia_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return Fallo{error_sistema()};
    cerrar_fd(fd_);
    fd_ = std::exchange(copia_, -1);
    return {};
}

void ArchivoRetenido::cerrar() {
    cerrar_fd(fd_);
    cerrar_fd(copia_);
}

Resultado<std::uint64_t> espacio_libre(const std::filesystem::path& carpeta) {
    struct statvfs datos {};
    if (::statvfs(carpeta.c_str(), &datos) != 0) return Fallo{error_sistema()};
    return static_cast<std::uint64_t>(datos.f_bavail) * datos.f_frsize;
}

}  // namespace tkvl::plataforma

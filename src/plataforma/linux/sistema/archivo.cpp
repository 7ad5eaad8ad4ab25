// Written, held and outside files on Linux: plain descriptors, no stdio buffering.
#include "plataforma/archivo.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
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

// Opens for reading without waiting: a named pipe with no writer, or one that takes the
// place of a file between a look at the name and the open, cannot block here. Only a
// regular file is kept, as fstat on the descriptor says. The descriptor, or the errno.
std::variant<int, int> abrir_regular(const std::filesystem::path& ruta, bool seguir_enlaces, struct stat& datos) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (seguir_enlaces ? 0 : O_NOFOLLOW));
    if (fd < 0) return std::variant<int, int>(std::in_place_index<1>, errno);
    int codigo = 0;
    if (::fstat(fd, &datos) != 0) codigo = errno;
    else if (!S_ISREG(datos.st_mode)) codigo = EINVAL;
    if (codigo != 0) {
        ::close(fd);
        return std::variant<int, int>(std::in_place_index<1>, codigo);
    }
    return std::variant<int, int>(std::in_place_index<0>, fd);
}

// Like read, again after a signal.
ssize_t leer_fd(int fd, void* destino, std::size_t n) {
    while (true) {
        const auto leidos = ::read(fd, destino, n);
        if (leidos >= 0 || errno != EINTR) return leidos;
    }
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
    : fd_(std::exchange(otro.fd_, -1)), copia_(std::exchange(otro.copia_, -1)), tamano_(otro.tamano_),
      leidos_(otro.leidos_) {}
ArchivoRetenido& ArchivoRetenido::operator=(ArchivoRetenido&& otro) noexcept {
    if (this != &otro) {
        cerrar();
        fd_ = std::exchange(otro.fd_, -1);
        copia_ = std::exchange(otro.copia_, -1);
        tamano_ = otro.tamano_;
        leidos_ = otro.leidos_;
    }
    return *this;
}

Hecho ArchivoRetenido::abrir(const std::filesystem::path& ruta) {
    cerrar();
    struct stat datos {};
    const auto abierto = abrir_regular(ruta, false, datos);
    if (abierto.index() == 1) return Fallo{error_sistema(std::get<1>(abierto))};
    const int fd = std::get<0>(abierto);
    // Owner read and execute only: nobody writes to it through a new open.
    // The owner can make the file writable again; the sealed copy nobody can change.
    int copia = -1;
    if (::fchmod(fd, S_IRUSR | S_IXUSR) != 0 ||
        (copia = ::memfd_create("instalador", MFD_CLOEXEC | MFD_ALLOW_SEALING)) < 0) {
        const int codigo = errno;
        ::close(fd);
        return Fallo{error_sistema(codigo)};
    }
    fd_ = fd;
    copia_ = copia;
    tamano_ = static_cast<std::uint64_t>(datos.st_size);
    leidos_ = 0;
    return {};
}

Resultado<std::size_t> ArchivoRetenido::leer(std::span<char> destino) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    // One byte more than it had at the open is enough to see that it grew: a writer that
    // opened it before cannot keep the reading going for ever.
    const auto quedan = tamano_ - std::min(leidos_, tamano_) + 1;
    const auto leidos = leer_fd(fd_, destino.data(), std::min<std::uint64_t>(destino.size(), quedan));
    if (leidos < 0) return Fallo{error_sistema()};
    leidos_ += static_cast<std::uint64_t>(leidos);
    if (leidos_ > tamano_) return Fallo{error_sistema(EFBIG)};
    for (std::size_t hechos = 0; copia_ >= 0 && hechos < static_cast<std::size_t>(leidos);) {
        const auto escritos = ::write(copia_, destino.data() + hechos, static_cast<std::size_t>(leidos) - hechos);
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos < 0) return Fallo{error_sistema()};
        hechos += static_cast<std::size_t>(escritos);
    }
    return static_cast<std::size_t>(leidos);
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

ArchivoExterno::~ArchivoExterno() { cerrar_fd(fd_); }
ArchivoExterno::ArchivoExterno(ArchivoExterno&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), tamano_(otro.tamano_), privado_(otro.privado_) {}
ArchivoExterno& ArchivoExterno::operator=(ArchivoExterno&& otro) noexcept {
    if (this != &otro) {
        cerrar_fd(fd_);
        fd_ = std::exchange(otro.fd_, -1);
        tamano_ = otro.tamano_;
        privado_ = otro.privado_;
    }
    return *this;
}

Resultado<ArchivoExterno> ArchivoExterno::abrir(const std::filesystem::path& ruta, Enlaces enlaces) {
    struct stat datos {};
    const auto abierto = abrir_regular(ruta, enlaces == Enlaces::seguir, datos);
    if (abierto.index() == 1) return Fallo{error_sistema(std::get<1>(abierto))};
    ArchivoExterno archivo;
    archivo.fd_ = std::get<0>(abierto);
    archivo.tamano_ = static_cast<std::uint64_t>(datos.st_size);
    archivo.privado_ = datos.st_uid == ::geteuid() && (datos.st_mode & 077) == 0;
    return archivo;
}

Resultado<std::vector<std::uint8_t>> ArchivoExterno::leer_todo(std::uint64_t limite) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    if (tamano_ > limite) return Fallo{error_sistema(EFBIG)};
    if (::lseek(fd_, 0, SEEK_SET) != 0) return Fallo{error_sistema()};
    // Room for one byte past the limit, to see a file that grew beyond it since the open.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tamano_) + 1);
    std::size_t total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total > limite) return Fallo{error_sistema(EFBIG)};
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limite + 1, 2 * total)));
        }
        const auto leidos = leer_fd(fd_, bytes.data() + total, bytes.size() - total);
        if (leidos < 0) return Fallo{error_sistema()};
        if (leidos == 0) break;
        total += static_cast<std::size_t>(leidos);
    }
    if (total > limite) return Fallo{error_sistema(EFBIG)};
    bytes.resize(total);
    return bytes;
}

Resultado<std::vector<std::uint8_t>> ArchivoExterno::leer_en(std::uint64_t desde, std::size_t n) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    std::vector<std::uint8_t> bytes(n);
    std::size_t total = 0;
    while (total < n) {
        const auto leidos = ::pread(fd_, bytes.data() + total, n - total, static_cast<off_t>(desde + total));
        if (leidos < 0 && errno == EINTR) continue;
        if (leidos < 0) return Fallo{error_sistema()};
        if (leidos == 0) return Fallo{"el archivo se ha quedado corto"};
        total += static_cast<std::size_t>(leidos);
    }
    return bytes;
}

Resultado<std::size_t> ArchivoExterno::leer(std::span<std::uint8_t> destino) {
    if (fd_ < 0) return Fallo{error_sistema(EBADF)};
    const auto leidos = leer_fd(fd_, destino.data(), destino.size());
    if (leidos < 0) return Fallo{error_sistema()};
    return static_cast<std::size_t>(leidos);
}

Resultado<std::vector<std::uint8_t>> leer_archivo_externo(const std::filesystem::path& ruta, std::uint64_t limite,
                                                          Enlaces enlaces) {
    auto archivo = ArchivoExterno::abrir(ruta, enlaces);
    if (!archivo) return Fallo{archivo.fallo()};
    return archivo->leer_todo(limite);
}

}  // namespace tkvl::plataforma

// Written, held and outside files on Linux: plain descriptors, no stdio buffering.
#include "plataforma/archivo.hpp"

#include "plataforma/linux/sistema/error.hpp"
#include "plataforma/linux/sistema/tiempo.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tkvl::plataforma {
namespace {

constexpr std::uint64_t tramo_escritura = 8u << 20;

// Opens for reading without waiting: a named pipe with no writer, or one that takes the
// place of a file between a look at the name and the open, cannot block here. Only a
// regular file is kept, as fstat on the descriptor says. `ruta` is relative to the open
// folder `carpeta`, or to the working folder.
Resultado<Descriptor> abrir_regular(const std::filesystem::path& ruta, Enlaces enlaces, struct stat& datos,
                                    int carpeta = AT_FDCWD) {
    Descriptor fd(::openat(carpeta, ruta.c_str(),
                           O_RDONLY | O_NONBLOCK | O_CLOEXEC | (enlaces == Enlaces::seguir ? 0 : O_NOFOLLOW)));
    if (!fd.abierto()) return Fallo{error_sistema()};
    if (::fstat(fd.valor(), &datos) != 0) return Fallo{error_sistema()};
    if (!S_ISREG(datos.st_mode)) return Fallo{error_sistema(EINVAL)};
    return fd;
}

// Owned by this process's user, and nobody else may read or change it.
bool solo_del_usuario(const struct stat& datos) { return datos.st_uid == ::geteuid() && (datos.st_mode & 077) == 0; }

IdentidadArchivo identidad_de(const struct stat& datos) {
    return {static_cast<std::uint64_t>(datos.st_dev), static_cast<std::uint64_t>(datos.st_ino)};
}

// A folder never waits either (O_NONBLOCK), and with `rechazar` a link at its name fails.
Descriptor abrir_carpeta(const std::filesystem::path& ruta, Enlaces enlaces) {
    return Descriptor(::open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC |
                                               (enlaces == Enlaces::seguir ? 0 : O_NOFOLLOW)));
}

// Like read, again after a signal.
ssize_t leer_fd(int fd, void* destino, std::size_t n) {
    while (true) {
        const auto leidos = ::read(fd, destino, n);
        if (leidos >= 0 || errno != EINTR) return leidos;
    }
}

// All the bytes, or the reason they were not.
Hecho escribir_todo(int fd, std::string_view datos) {
    while (!datos.empty()) {
        const auto escritos = ::write(fd, datos.data(), datos.size());
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos < 0) return Fallo{error_sistema()};
        datos.remove_prefix(static_cast<std::size_t>(escritos));
    }
    return {};
}

}  // namespace

void Descriptor::cerrar() {
    if (valor_ >= 0) ::close(valor_);
    valor_ = -1;
}

Hecho ArchivoEscritura::crear(const std::filesystem::path& ruta) {
    cerrar();
    if (::unlink(ruta.c_str()) != 0 && errno != ENOENT) return Fallo{error_sistema()};
    fd_ = Descriptor(::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    escritos_ = enviados_ = 0;
    if (!fd_.abierto()) return Fallo{error_sistema()};
    return {};
}

Hecho ArchivoEscritura::escribir(std::string_view datos) {
    if (!fd_.abierto()) return Fallo{error_sistema(EBADF)};
    if (auto escrito = escribir_todo(fd_.valor(), datos); !escrito) return escrito;
    escritos_ += datos.size();
    // Start writing back what has piled up, so that the flush at the end waits for
    // little; the download goes on meanwhile.
    if (escritos_ - enviados_ >= tramo_escritura) {
        ::sync_file_range(fd_.valor(), static_cast<off_t>(enviados_), static_cast<off_t>(escritos_ - enviados_),
                          SYNC_FILE_RANGE_WRITE);
        enviados_ = escritos_;
    }
    return {};
}

Hecho ArchivoEscritura::volcar() {
    if (!fd_.abierto()) return Fallo{error_sistema(EBADF)};
    // Also reports a write the kernel could not finish later (a full disk, an I/O error).
    while (::fdatasync(fd_.valor()) != 0)
        if (errno != EINTR) return Fallo{error_sistema()};
    return {};
}

Hecho ArchivoRetenido::abrir(const std::filesystem::path& ruta) {
    cerrar();
    struct stat datos {};
    auto abierto = abrir_regular(ruta, Enlaces::rechazar, datos);
    if (!abierto) return Fallo{abierto.fallo()};
    // Owner read and execute only: nobody writes to it through a new open.
    // The owner can make the file writable again; the sealed copy nobody can change.
    if (::fchmod(abierto->valor(), S_IRUSR | S_IXUSR) != 0) return Fallo{error_sistema()};
    Descriptor copia(::memfd_create("instalador", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!copia.abierto()) return Fallo{error_sistema()};
    fd_ = *std::move(abierto);
    copia_ = std::move(copia);
    tamano_ = static_cast<std::uint64_t>(datos.st_size);
    sellado_ = false;
    return {};
}

Hecho ArchivoRetenido::sellar() {
    if (!fd_.abierto() || !copia_.abierto()) return Fallo{error_sistema(EBADF)};
    if (::lseek(fd_.valor(), 0, SEEK_SET) != 0) return Fallo{error_sistema()};
    std::vector<char> bloque(64u << 10);
    std::uint64_t copiados = 0;
    while (true) {
        // One byte more than it had at the open is enough to see that it grew: a writer
        // that opened it before cannot keep the copy growing for ever.
        const auto quedan = tamano_ - std::min(copiados, tamano_) + 1;
        const auto leidos = leer_fd(fd_.valor(), bloque.data(), std::min<std::uint64_t>(bloque.size(), quedan));
        if (leidos < 0) return Fallo{error_sistema()};
        if (leidos == 0) break;
        copiados += static_cast<std::uint64_t>(leidos);
        if (copiados > tamano_) return Fallo{error_sistema(EFBIG)};
        if (auto copiado = escribir_todo(copia_.valor(), std::string_view(bloque.data(), static_cast<std::size_t>(leidos)));
            !copiado)
            return copiado;
    }
    if (::fcntl(copia_.valor(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return Fallo{error_sistema()};
    if (::lseek(copia_.valor(), 0, SEEK_SET) != 0) return Fallo{error_sistema()};
    fd_ = std::move(copia_);
    sellado_ = true;
    return {};
}

Resultado<std::size_t> ArchivoRetenido::leer(std::span<char> destino) {
    // Only the sealed copy: what was in the copy until the seal may differ from the file.
    if (!fd_.abierto() || !sellado_) return Fallo{error_sistema(EBADF)};
    const auto leidos = leer_fd(fd_.valor(), destino.data(), destino.size());
    if (leidos < 0) return Fallo{error_sistema()};
    return static_cast<std::size_t>(leidos);
}

Resultado<std::uint64_t> espacio_libre(const std::filesystem::path& carpeta) {
    struct statvfs datos {};
    if (::statvfs(carpeta.c_str(), &datos) != 0) return Fallo{error_sistema()};
    return static_cast<std::uint64_t>(datos.f_bavail) * datos.f_frsize;
}

Resultado<ArchivoExterno> ArchivoExterno::abrir(const std::filesystem::path& ruta, Enlaces enlaces) {
    struct stat datos {};
    auto abierto = abrir_regular(ruta, enlaces, datos);
    if (!abierto) return Fallo{abierto.fallo()};
    return ArchivoExterno(*std::move(abierto), static_cast<std::uint64_t>(datos.st_size), solo_del_usuario(datos));
}

Resultado<ArchivoExterno> ArchivoExterno::abrir_listado(const std::filesystem::path& carpeta,
                                                        const std::filesystem::path& nombre,
                                                        const IdentidadArchivo& identidad) {
    const auto fd_carpeta = abrir_carpeta(carpeta, Enlaces::rechazar);
    if (!fd_carpeta.abierto()) return Fallo{error_sistema()};
    struct stat datos {};
    auto abierto = abrir_regular(nombre, Enlaces::rechazar, datos, fd_carpeta.valor());
    if (!abierto) return Fallo{abierto.fallo()};
    // Another name of the same file may be anywhere, a secret of the home folder included.
    if (datos.st_nlink != 1) return Fallo{error_sistema(EMLINK)};
    if (identidad_de(datos) != identidad) return Fallo{error_sistema(ESTALE)};
    return ArchivoExterno(*std::move(abierto), static_cast<std::uint64_t>(datos.st_size), solo_del_usuario(datos));
}

Resultado<std::vector<EntradaCarpeta>> listar_carpeta(const std::filesystem::path& carpeta, Enlaces enlaces) {
    auto fd = abrir_carpeta(carpeta, enlaces);
    if (!fd.abierto()) return Fallo{error_sistema()};
    std::unique_ptr<DIR, int (*)(DIR*)> lista(::fdopendir(fd.valor()), ::closedir);
    if (!lista) return Fallo{error_sistema()};
    // The listing owns the descriptor now.
    static_cast<void>(fd.soltar());
    const int base = ::dirfd(lista.get());
    const int opciones = enlaces == Enlaces::seguir ? 0 : AT_SYMLINK_NOFOLLOW;
    std::vector<EntradaCarpeta> entradas;
    // A listing that fails part way keeps the entries read so far.
    while (const dirent* entrada = ::readdir(lista.get())) {
        const std::string_view nombre = entrada->d_name;
        if (nombre == "." || nombre == "..") continue;
        struct stat datos {};
        if (::fstatat(base, entrada->d_name, &datos, opciones) != 0) continue;
        entradas.push_back({std::filesystem::path(nombre), S_ISREG(datos.st_mode),
                            static_cast<std::uint64_t>(datos.st_nlink), static_cast<std::uint64_t>(datos.st_size),
                            unidades_1601(datos.st_mtim), identidad_de(datos)});
    }
    return entradas;
}

Resultado<std::vector<std::uint8_t>> ArchivoExterno::leer_todo(std::uint64_t limite) {
    if (!fd_.abierto()) return Fallo{error_sistema(EBADF)};
    if (tamano_ > limite) return Fallo{error_sistema(EFBIG)};
    if (::lseek(fd_.valor(), 0, SEEK_SET) != 0) return Fallo{error_sistema()};
    // Room for one byte past the limit, to see a file that grew beyond it since the open.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tamano_) + 1);
    std::size_t total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total > limite) return Fallo{error_sistema(EFBIG)};
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limite + 1, 2 * total)));
        }
        const auto leidos = leer_fd(fd_.valor(), bytes.data() + total, bytes.size() - total);
        if (leidos < 0) return Fallo{error_sistema()};
        if (leidos == 0) break;
        total += static_cast<std::size_t>(leidos);
    }
    bytes.resize(total);
    return bytes;
}

Resultado<std::vector<std::uint8_t>> ArchivoExterno::leer_en(std::uint64_t desde, std::size_t n) {
    if (!fd_.abierto()) return Fallo{error_sistema(EBADF)};
    std::vector<std::uint8_t> bytes(n);
    std::size_t total = 0;
    while (total < n) {
        const auto leidos = ::pread(fd_.valor(), bytes.data() + total, n - total, static_cast<off_t>(desde + total));
        if (leidos < 0 && errno == EINTR) continue;
        if (leidos < 0) return Fallo{error_sistema()};
        if (leidos == 0) return Fallo{"el archivo se ha quedado corto"};
        total += static_cast<std::size_t>(leidos);
    }
    return bytes;
}

Resultado<std::size_t> ArchivoExterno::leer(std::span<std::uint8_t> destino) {
    if (!fd_.abierto()) return Fallo{error_sistema(EBADF)};
    const auto leidos = leer_fd(fd_.valor(), destino.data(), destino.size());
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

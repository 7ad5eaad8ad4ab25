// Files the self-update writes piece by piece and then holds while it verifies and
// starts them, and the one way to read a file that another program may have put in
// place. Failures are the system's error text.
#pragma once

#include "base/resultado.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tkvl::plataforma {

// A handle of the system, closed when its owner goes; moved, never copied.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int valor) : valor_(valor) {}
    ~Descriptor() { cerrar(); }
    Descriptor(Descriptor&& otro) noexcept : valor_(std::exchange(otro.valor_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        if (this != &otro) {
            cerrar();
            valor_ = std::exchange(otro.valor_, -1);
        }
        return *this;
    }

    int valor() const { return valor_; }
    bool abierto() const { return valor_ >= 0; }
    void cerrar();
    // Gives the handle up to a new owner.
    [[nodiscard]] int soltar() { return std::exchange(valor_, -1); }

private:
    int valor_ = -1;
};

// A new file open for writing, readable and writable by the user alone.
class ArchivoEscritura {
public:
    // Replaces whatever has that name (a link there is removed, never followed).
    Hecho crear(const std::filesystem::path& ruta);
    // Writes all the bytes or fails.
    Hecho escribir(std::string_view datos);
    // Hands everything written to the file system.
    Hecho volcar();
    void cerrar() { fd_.cerrar(); }
    bool abierto() const { return fd_.abierto(); }

private:
    Descriptor fd_;
    std::uint64_t escritos_ = 0;
    std::uint64_t enviados_ = 0;
};

// A file held open for reading that others cannot change through its name while it is
// held: on this system it is made readable and executable by its owner only, and a
// program is started from the open descriptor, never by its name again. `sellar` copies
// the file into memory, closes that copy to every change and holds it in place of the
// file; what is read afterwards, and what starts, are that copy's own bytes, so that
// even a writer with the owner's rights (of the file, or of the copy before the seal)
// cannot change what runs after it was checked.
class ArchivoRetenido {
public:
    // A regular file only; a link at the name is refused.
    Hecho abrir(const std::filesystem::path& ruta);
    // The whole file into the sealed copy; an error once the file holds more than it did
    // when it was opened.
    Hecho sellar();
    // After sealing, the copy's next bytes into `destino`: how many (0 at the end).
    Resultado<std::size_t> leer(std::span<char> destino);
    void cerrar() {
        fd_.cerrar();
        copia_.cerrar();
    }
    bool abierto() const { return fd_.abierto(); }
    // The system's handle, for starting the program it holds.
    int descriptor() const { return fd_.valor(); }

private:
    Descriptor fd_;
    Descriptor copia_;
    std::uint64_t tamano_ = 0;
    bool sellado_ = false;
};

// Bytes the user may still write in the file system of that folder.
Resultado<std::uint64_t> espacio_libre(const std::filesystem::path& carpeta);

// Whether a link at the name is followed to what it points to, or refused: where the
// file read must be the one at that name (what is sent away, a key), it is refused.
enum class Enlaces { seguir, rechazar };

// Which file a name stood for when it was looked at.
struct IdentidadArchivo {
    std::uint64_t dispositivo = 0;
    std::uint64_t nodo = 0;
    bool operator==(const IdentidadArchivo&) const = default;
};

// One entry of a folder from outside, as its metadata said when listed.
struct EntradaCarpeta {
    std::filesystem::path nombre;
    bool regular = false;       // a regular file (after the link, when links are followed)
    std::uint64_t nombres = 0;  // how many names the file has
    std::uint64_t tamano = 0;
    std::int64_t modificado = 0;  // 100-nanosecond units since 1601-01-01 UTC
    IdentidadArchivo identidad;
};

// The entries of a folder, in the order the file system lists them; an entry whose
// metadata cannot be read is left out. With `rechazar`, a link at the folder's name is
// a failure and the entries' metadata is their own, never what a link points to.
[[nodiscard]] Resultado<std::vector<EntradaCarpeta>> listar_carpeta(const std::filesystem::path& carpeta,
                                                                    Enlaces enlaces);

// A file from outside, open for reading. The open never waits (a named pipe or a device
// in its place cannot hold the caller), only a regular file is taken, as the open
// descriptor says, not the name before it, and every read goes through that descriptor.
class ArchivoExterno {
public:
    [[nodiscard]] static Resultado<ArchivoExterno> abrir(const std::filesystem::path& ruta, Enlaces enlaces);
    // The entry `nombre` of `carpeta`, opened relative to that folder, itself opened
    // without following a link at its name; only while it is still the file `identidad`
    // that a listing gave, a regular file with no other name.
    [[nodiscard]] static Resultado<ArchivoExterno> abrir_listado(const std::filesystem::path& carpeta,
                                                                 const std::filesystem::path& nombre,
                                                                 const IdentidadArchivo& identidad);

    // The size when it was opened.
    std::uint64_t tamano() const { return tamano_; }
    // Owned by this process's user, and nobody else may read or change it.
    bool privado() const { return privado_; }
    // The whole file, from its start; a failure when it holds more than `limite` bytes.
    [[nodiscard]] Resultado<std::vector<std::uint8_t>> leer_todo(std::uint64_t limite);
    // Exactly `n` bytes from `desde`; a failure when fewer are there.
    [[nodiscard]] Resultado<std::vector<std::uint8_t>> leer_en(std::uint64_t desde, std::size_t n);
    // The next bytes into `destino`: how many (0 at the end).
    [[nodiscard]] Resultado<std::size_t> leer(std::span<std::uint8_t> destino);

private:
    ArchivoExterno(Descriptor fd, std::uint64_t tamano, bool privado)
        : fd_(std::move(fd)), tamano_(tamano), privado_(privado) {}

    Descriptor fd_;
    std::uint64_t tamano_ = 0;
    bool privado_ = false;
};

// The whole of a file from outside holding at most `limite` bytes.
[[nodiscard]] Resultado<std::vector<std::uint8_t>> leer_archivo_externo(const std::filesystem::path& ruta,
                                                                        std::uint64_t limite,
                                                                        Enlaces enlaces = Enlaces::seguir);

}  // namespace tkvl::plataforma

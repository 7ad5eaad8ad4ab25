// Files the self-update writes piece by piece and then holds while it verifies and
// starts them. Failures are the system's error text.
#pragma once

#include "base/resultado.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tkvl::plataforma {

// A new file open for writing, readable and writable by the user alone.
class ArchivoEscritura {
public:
    ArchivoEscritura() = default;
    ~ArchivoEscritura();
    ArchivoEscritura(ArchivoEscritura&& otro) noexcept;
    ArchivoEscritura& operator=(ArchivoEscritura&& otro) noexcept;

    // Replaces whatever has that name (a link there is removed, never followed).
    Hecho crear(const std::filesystem::path& ruta);
    // Writes all the bytes or fails.
    Hecho escribir(std::string_view datos);
    // Hands everything written to the file system.
    Hecho volcar();
    void cerrar();
    bool abierto() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::uint64_t escritos_ = 0;
    std::uint64_t enviados_ = 0;
};

// A file held open for reading that others cannot change through its name while it is
// held: on this system it is made readable and executable by its owner only, and a
// program is started from the open file itself, never by its name again. What is read
// also goes into a copy in memory; `sellar` closes that copy to every change and holds it
// in place of the file, so that what starts is exactly what was read, even if someone
// with the owner's rights writes to the file afterwards.
class ArchivoRetenido {
public:
    ArchivoRetenido() = default;
    ~ArchivoRetenido();
    ArchivoRetenido(ArchivoRetenido&& otro) noexcept;
    ArchivoRetenido& operator=(ArchivoRetenido&& otro) noexcept;

    // A regular file only; a link at the name is refused.
    Hecho abrir(const std::filesystem::path& ruta);
    // The next bytes into `destino`: how many (0 at the end), or the error text.
    Resultado<std::size_t> leer(std::span<char> destino);
    // After reading to the end: from now on the held file is the sealed copy of what was read.
    Hecho sellar();
    void cerrar();
    bool abierto() const { return fd_ >= 0; }
    // The system's handle, for starting the program it holds.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    int copia_ = -1;
};

// Bytes the user may still write in the file system of that folder.
Resultado<std::uint64_t> espacio_libre(const std::filesystem::path& carpeta);

}  // namespace tkvl::plataforma

// Files compiled into the program at build time (see herramientas/incrustar.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tkvl::incrustado {

struct ArchivoIncrustado {
    std::string_view ruta;   // relative to the repository root, e.g. "ui/index.html"
    std::string_view datos;  // stored bytes (Brotli-compressed when `brotli`)
    bool brotli;
    std::size_t tamano_original;
};

// The core's own files: recursos/icono.png, capabilities/principal.json.
std::span<const ArchivoIncrustado> recursos_nucleo();

// The file of a set by its relative path.
inline std::optional<ArchivoIncrustado> buscar(std::span<const ArchivoIncrustado> conjunto,
                                               std::string_view ruta) {
    for (const auto& archivo : conjunto)
        if (archivo.ruta == ruta) return archivo;
    return std::nullopt;
}

}  // namespace tkvl::incrustado

namespace tkvl::incrustado {
// The page files of ui/, Brotli-compressed.
std::span<const ArchivoIncrustado> pagina();
}  // namespace tkvl::incrustado

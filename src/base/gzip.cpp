#include "base/gzip.hpp"

#include <zlib.h>

#include <climits>

namespace tkvl {

std::vector<std::uint8_t> comprimir_gzip(std::span<const std::uint8_t> datos) {
    if (datos.size() > UINT_MAX) return {};
    z_stream flujo{};
    // 15 + 16: a gzip wrapper around a 32 KiB window.
    if (deflateInit2(&flujo, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    gz_header cabecera{};
    cabecera.os = 255;
    std::vector<std::uint8_t> salida;
    if (deflateSetHeader(&flujo, &cabecera) == Z_OK) {
        salida.resize(deflateBound(&flujo, static_cast<uLong>(datos.size())));
        flujo.next_in = const_cast<Bytef*>(datos.data());
        flujo.avail_in = static_cast<uInt>(datos.size());
        flujo.next_out = salida.data();
        flujo.avail_out = static_cast<uInt>(salida.size());
        const bool hecho = deflate(&flujo, Z_FINISH) == Z_STREAM_END;
        salida.resize(hecho ? flujo.total_out : 0);
    }
    deflateEnd(&flujo);
    return salida;
}

}  // namespace tkvl

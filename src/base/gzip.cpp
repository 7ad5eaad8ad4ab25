/*
 * Builds gzip members with zlib in two ways: comprimir_gzip compresses a span in one deflate call,
 * and comprimir_gzip_acotado pulls input from a reader and gives up once the output passes a
 * limit. Both get their stream from FlujoGzip, so level, window and header are the same.
 */
#include "base/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace tkvl {
namespace {

constexpr std::size_t trozo = 64 * 1024;
constexpr std::size_t reserva_maxima = 16u << 20;

// Owns one deflate stream. listo is true exactly when deflateEnd is still owed, so check it before
// use. Copying is deleted because zlib's internal state points back to its own z_stream.
struct FlujoGzip {
    z_stream flujo{};
    gz_header cabecera{};
    bool listo = false;

    FlujoGzip() {
        // 15 + 16: a gzip wrapper around a 32 KiB window.
        if (deflateInit2(&flujo, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        cabecera.os = 255;
        // zlib keeps the address of cabecera and reads it when deflate writes the header, so it
        // must live as long as the stream.
        listo = deflateSetHeader(&flujo, &cabecera) == Z_OK;
        if (!listo) deflateEnd(&flujo);
    }
    ~FlujoGzip() {
        if (listo) deflateEnd(&flujo);
    }
    FlujoGzip(const FlujoGzip&) = delete;
    FlujoGzip& operator=(const FlujoGzip&) = delete;
};

}  // namespace

std::vector<std::uint8_t> comprimir_gzip(std::span<const std::uint8_t> datos) {
    // avail_in is an unsigned int and could not hold a larger size.
    if (datos.size() > UINT_MAX) return {};
    FlujoGzip gzip;
    if (!gzip.listo) return {};
    auto& flujo = gzip.flujo;
    // deflateBound gives the worst case for this stream, so a single Z_FINISH call has room to end
    // it.
    std::vector<std::uint8_t> salida(deflateBound(&flujo, static_cast<uLong>(datos.size())));
    flujo.next_in = const_cast<Bytef*>(datos.data());
    flujo.avail_in = static_cast<uInt>(datos.size());
    flujo.next_out = salida.data();
    flujo.avail_out = static_cast<uInt>(salida.size());
    const bool hecho = deflate(&flujo, Z_FINISH) == Z_STREAM_END;
    salida.resize(hecho ? flujo.total_out : 0);
    return salida;
}

std::optional<std::vector<std::uint8_t>> comprimir_gzip_acotado(const LectorBytes& leer, std::size_t limite) {
    FlujoGzip gzip;
    if (!gzip.listo) return std::nullopt;
    auto& flujo = gzip.flujo;
    const auto entrada = std::make_unique<std::array<std::uint8_t, trozo>>();
    const auto pieza = std::make_unique<std::array<std::uint8_t, trozo>>();
    std::vector<std::uint8_t> salida;
    // Room for the whole limit at once: growing by doubling would hold two copies near it.
    salida.reserve(std::min(limite, reserva_maxima));
    bool fin = false;
    int estado = Z_OK;
    while (estado != Z_STREAM_END) {
        // New input is read only after the last chunk is used up. A read of 0 sets fin, which
        // switches deflate to Z_FINISH.
        if (flujo.avail_in == 0 && !fin) {
            const auto leidos = leer(*entrada);
            if (!leidos || *leidos > entrada->size()) return std::nullopt;
            fin = *leidos == 0;
            flujo.next_in = entrada->data();
            flujo.avail_in = static_cast<uInt>(*leidos);
        }
        do {
            flujo.next_out = pieza->data();
            flujo.avail_out = static_cast<uInt>(pieza->size());
            estado = deflate(&flujo, fin ? Z_FINISH : Z_NO_FLUSH);
            if (estado == Z_STREAM_ERROR) return std::nullopt;
            const std::size_t hechos = pieza->size() - flujo.avail_out;
            // salida never exceeds limite, so the subtraction cannot wrap. With a limit of 100 and
            // 90 bytes held, 10 more fit and 11 give none.
            if (hechos > limite - salida.size()) return std::nullopt;
            salida.insert(salida.end(), pieza->data(), pieza->data() + hechos);
        } while (flujo.avail_out == 0);
    }
    return salida;
}

}  // namespace tkvl

/*
 * Checks the gzip writer against zlib, both in one go and fed by a reader under a size limit. The
 * whole-buffer form is tested first, byte by byte at the header and trailer and by inflating it;
 * its output then serves as the expected result for the bounded form. Noise from fixed seeds keeps
 * runs repeatable.
 */
#include "base/gzip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

namespace tkvl {
namespace {

std::vector<std::uint8_t> descomprimir(const std::vector<std::uint8_t>& gzip, int& fin) {
    z_stream flujo{};
    // 15 is the largest window; adding 16 makes zlib accept only a gzip wrapper and check its CRC
    // and length.
    inflateInit2(&flujo, 15 + 16);
    // A single Z_FINISH call must fit the whole output, so an input over 1 MiB would not end in
    // Z_STREAM_END.
    std::vector<std::uint8_t> salida(1 << 20);
    flujo.next_in = const_cast<Bytef*>(gzip.data());
    flujo.avail_in = static_cast<uInt>(gzip.size());
    flujo.next_out = salida.data();
    flujo.avail_out = static_cast<uInt>(salida.size());
    fin = inflate(&flujo, Z_FINISH);
    salida.resize(flujo.total_out);
    // Nothing may follow the member.
    if (flujo.avail_in != 0) fin = Z_DATA_ERROR;
    inflateEnd(&flujo);
    return salida;
}

std::uint32_t leer_le32(const std::vector<std::uint8_t>& bytes, std::size_t desde) {
    // The top byte is widened to unsigned before the shift, as a promoted int could overflow into
    // its sign. 70,000 is stored as 70 11 01 00.
    return bytes[desde] | bytes[desde + 1] << 8 | bytes[desde + 2] << 16 | static_cast<std::uint32_t>(bytes[desde + 3]) << 24;
}

TEST(Gzip, CabeceraExactaYVueltaAtras) {
    std::mt19937 azar(7);
    std::vector<std::uint8_t> ruido(70'000);
    for (auto& b : ruido) b = static_cast<std::uint8_t>(azar());
    const std::string log = [] {
        std::string t;
        for (int i = 0; i < 2000; ++i) t += "[    12345] CitizenFX_log línea repetida " + std::to_string(i % 7) + "\n";
        return t;
    }();
    const std::vector<std::vector<std::uint8_t>> entradas = {
        {}, {'a'}, std::vector<std::uint8_t>(log.begin(), log.end()), ruido};
    // The time field is zero, so equal input can give equal bytes.
    const std::vector<std::uint8_t> cabecera = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    for (const auto& entrada : entradas) {
        const auto gzip = comprimir_gzip(entrada);
        // Ten header bytes plus eight of trailer; stopping here keeps the slices below in range.
        ASSERT_GE(gzip.size(), 18u) << entrada.size();
        EXPECT_EQ(std::vector<std::uint8_t>(gzip.begin(), gzip.begin() + 10), cabecera) << entrada.size();
        const auto crc = crc32(0, entrada.data(), static_cast<uInt>(entrada.size()));
        EXPECT_EQ(leer_le32(gzip, gzip.size() - 8), crc);
        EXPECT_EQ(leer_le32(gzip, gzip.size() - 4), entrada.size());
        int fin = 0;
        EXPECT_EQ(descomprimir(gzip, fin), entrada);
        EXPECT_EQ(fin, Z_STREAM_END) << entrada.size();
    }
}

// Hands the bytes out in small, uneven pieces, then fails when told to.
LectorBytes lector(const std::vector<std::uint8_t>& datos, std::size_t& leidos, bool fallar_al_final = false) {
    // Resetting the count lets one variable serve several readers in turn; it and the data are
    // held by reference and must outlive the reader.
    leidos = 0;
    return [&datos, &leidos, fallar_al_final](std::span<std::uint8_t> destino) -> std::optional<std::size_t> {
        // Piece sizes depend on the position: at most 777 bytes first, then 1554, then 3108.
        const std::size_t n = std::min({destino.size(), datos.size() - leidos, 777 + leidos % 5000});
        if (n == 0 && fallar_al_final) return std::nullopt;
        std::copy_n(datos.begin() + static_cast<std::ptrdiff_t>(leidos), n, destino.begin());
        leidos += n;
        return n;
    };
}

TEST(Gzip, PorTrozosDaElMismoMiembroYSeParaEnElLimite) {
    std::mt19937 azar(11);
    std::vector<std::uint8_t> ruido(300'000);
    for (auto& b : ruido) b = static_cast<std::uint8_t>(azar());
    std::vector<std::uint8_t> ceros(3'000'000, 0);
    for (const auto* entrada : {&ruido, &ceros}) {
        const auto entero = comprimir_gzip(*entrada);
        std::size_t leidos = 0;
        EXPECT_EQ(comprimir_gzip_acotado(lector(*entrada, leidos), entero.size()), entero);
        // One byte short of the exact size must give nothing, so the limit is inclusive.
        EXPECT_FALSE(comprimir_gzip_acotado(lector(*entrada, leidos), entero.size() - 1));
        // The limit is enough here, so only the reader's failure at the end can cause the refusal.
        EXPECT_FALSE(comprimir_gzip_acotado(lector(*entrada, leidos, true), entero.size()));
    }
    // Past the limit nothing more is read.
    std::size_t leidos = 0;
    EXPECT_FALSE(comprimir_gzip_acotado(lector(ruido, leidos), 100'000));
    // Noise barely shrinks, so the limit is hit near 100,000 bytes read; the slack allows for
    // buffering.
    EXPECT_LT(leidos, 200'000u);
    const std::vector<std::uint8_t> vacio;
    EXPECT_EQ(comprimir_gzip_acotado(lector(vacio, leidos), 100), comprimir_gzip({}));
}

}  // namespace
}  // namespace tkvl

#include "base/gzip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace tkvl {
namespace {

std::vector<std::uint8_t> descomprimir(const std::vector<std::uint8_t>& gzip, int& fin) {
    z_stream flujo{};
    inflateInit2(&flujo, 15 + 16);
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
    const std::vector<std::uint8_t> cabecera = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    for (const auto& entrada : entradas) {
        const auto gzip = comprimir_gzip(entrada);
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

}  // namespace
}  // namespace tkvl

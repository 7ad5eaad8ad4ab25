// Log bytes in reads of any size: the tail stays valid UTF-8 of at most 500 characters,
// the progress only moves forward, and the one-scan match agrees with the rows tried
// one by one.
#include "base/texto.hpp"
#include "juego/vigilante.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::size_t caracteres(std::string_view texto) {
    std::size_t n = 0;
    for (unsigned char c : texto) n += (c & 0xC0) != 0x80;
    return n;
}

std::optional<std::size_t> fila_a_fila(std::string_view texto) {
    const auto& filas = tkvl::tabla_fases();
    for (std::size_t i = 0; i < filas.size(); ++i)
        if (RE2::PartialMatch(re2::StringPiece(texto.data(), texto.size()), *filas[i].patron)) return i;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    if (tamano == 0) return 0;
    // The first byte sets the size of the reads.
    const std::size_t trozo = 1 + datos[0] % 64;
    const std::string_view resto(reinterpret_cast<const char*>(datos) + 1, tamano - 1);
    tkvl::LecturaLog lectura;
    for (std::size_t i = 0; i < resto.size(); i += trozo) {
        const auto bytes = resto.substr(i, trozo);
        const std::string texto = lectura.cola + tkvl::utf8_con_reemplazo(bytes);
        const auto antes = lectura.mejor;
        const auto fila = tkvl::anadir_lectura(lectura, bytes);
        if (tkvl::fila_encontrada(texto) != fila_a_fila(texto)) __builtin_trap();
        if (!tkvl::utf8_valido(lectura.cola) || caracteres(lectura.cola) > tkvl::caracteres_cola) __builtin_trap();
        if (texto.size() < lectura.cola.size() || texto.compare(texto.size() - lectura.cola.size(), std::string::npos, lectura.cola) != 0)
            __builtin_trap();
        if (fila && ((antes && *fila >= *antes) || lectura.mejor != fila)) __builtin_trap();
        if (!fila && lectura.mejor != antes) __builtin_trap();
    }
    return 0;
}

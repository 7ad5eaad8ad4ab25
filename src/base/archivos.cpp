#include "base/archivos.hpp"

#include <fstream>
#include <iterator>

namespace tkvl {

std::optional<std::vector<std::uint8_t>> leer_bytes(const std::filesystem::path& ruta) {
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada) return std::nullopt;
    // The iterators read the buffer directly, whose read errors (a folder, EIO) throw.
    try {
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
        if (entrada.bad()) return std::nullopt;
        return bytes;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

}  // namespace tkvl

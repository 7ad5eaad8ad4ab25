#include "cuenta/sesion.hpp"

#include "base/texto.hpp"
#include "comunidad/api.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/proteccion.hpp"

#include <fstream>
#include <iterator>
#include <string_view>

namespace tkvl {
namespace {

constexpr std::size_t unidades_minimas = 21;
constexpr std::size_t unidades_maximas = 3999;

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

void escribir_sesion(const std::optional<std::string>& token);

}  // namespace

std::filesystem::path ruta_sesion() { return carpeta_datos() / "sesion.dat"; }

std::optional<std::vector<std::uint8_t>> proteger_dpapi(std::span<const std::uint8_t> datos, bool proteger) {
    return proteger ? plataforma::proteger_datos(datos) : plataforma::desproteger_datos(datos);
}

std::optional<std::string> leer_sesion() {
    const auto blob = leer_bytes(ruta_sesion());
    if (!blob) return std::nullopt;
    const auto claro = proteger_dpapi(*blob, false);
    if (!claro) return std::nullopt;
    std::string token(claro->begin(), claro->end());
    if (token.empty() || !utf8_valido(token)) return std::nullopt;
    const std::size_t unidades = unidades_utf16(token);
    if (unidades < unidades_minimas || unidades > unidades_maximas) return std::nullopt;
    return token;
}

void guardar_sesion(const std::optional<std::string>& token) {
    escribir_sesion(token);
    // After the file changed: a player refresh that read the file before this sees a
    // newer generation and drops what it brings.
    ++bloquear_estado_datos()->generacion_sesion;
}

namespace {

void escribir_sesion(const std::optional<std::string>& token) {
    std::error_code error;
    std::filesystem::create_directories(carpeta_datos(), error);
    const auto ruta = ruta_sesion();
    if (token) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(token->data());
        if (const auto blob = proteger_dpapi(std::span(bytes, token->size()), true)) {
            std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
            salida.write(reinterpret_cast<const char*>(blob->data()), static_cast<std::streamsize>(blob->size()));
            return;
        }
    }
    // Also when protection failed: an older token must not outlive the one that replaced it.
    std::filesystem::remove(ruta, error);
}

}  // namespace

}  // namespace tkvl

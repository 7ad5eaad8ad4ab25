#include "compartido/sesion.hpp"

#include "base/texto.hpp"
#include "compartido/api.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/proteccion.hpp"
#include "plataforma/sistema.hpp"

#include <algorithm>
#include <string_view>

namespace tkvl {
namespace {

constexpr std::size_t unidades_minimas = 21;
constexpr std::size_t unidades_maximas = 3999;
// The protected longest token is under 12 KB; a larger file holds no session.
constexpr std::uint64_t limite_sesion = 64u << 10;

void escribir_sesion(const std::optional<std::string>& token);

}  // namespace

std::filesystem::path ruta_sesion() { return carpeta_datos() / "sesion.dat"; }

bool token_aceptable(std::string_view token) {
    if (token.empty() || !utf8_valido(token)) return false;
    const std::size_t unidades = unidades_utf16(token);
    return unidades >= unidades_minimas && unidades <= unidades_maximas;
}

bool cabe_en_cabecera(std::string_view token) {
    const auto blanco = [](char c) { return c == ' ' || c == '\t'; };
    if (!token.empty() && (blanco(token.front()) || blanco(token.back()))) return false;
    return std::none_of(token.begin(), token.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
}

Resultado<std::vector<std::uint8_t>> proteger_dpapi(std::span<const std::uint8_t> datos, bool proteger) {
    return proteger ? plataforma::proteger_datos(datos) : plataforma::desproteger_datos(datos);
}

std::optional<std::string> leer_sesion() {
    const auto blob = plataforma::leer_archivo_externo(ruta_sesion(), limite_sesion);
    if (!blob) return std::nullopt;
    const auto claro = proteger_dpapi(*blob, false);
    if (!claro) return std::nullopt;
    std::string token(claro->begin(), claro->end());
    if (!token_aceptable(token)) return std::nullopt;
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
        if (const auto blob = proteger_dpapi(como_bytes(*token), true)) {
            // Readable by this user alone, and never left cut short.
            if (plataforma::reemplazar_archivo(ruta, como_texto(*blob), true)) return;
        }
    }
    // Also when protection or writing failed: an older token must not outlive the one
    // that replaced it.
    std::filesystem::remove(ruta, error);
}

}  // namespace

}  // namespace tkvl

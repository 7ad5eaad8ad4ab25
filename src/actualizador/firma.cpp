#include "actualizador/firma.hpp"

#include "actualizador/buscar.hpp"
#include "base/base64.hpp"
#include "base/cripto.hpp"
#include "base/estado_http.hpp"
#include "base/incrustado.hpp"
#include "base/json.hpp"
#include "base/texto.hpp"
#include "nucleo/comun.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tkvl {
namespace {

constexpr std::chrono::seconds limite_firma{15};
constexpr std::size_t caracteres_leidos = 200;

// SubjectPublicKeyInfo DER of an Ed25519 key up to the 32 key bytes (RFC 8410).
constexpr std::array<std::uint8_t, 12> prefijo_spki = {0x30, 0x2A, 0x30, 0x05, 0x06, 0x03,
                                                       0x2B, 0x65, 0x70, 0x03, 0x21, 0x00};

const RE2& regex_firma() {
    static const RE2& patron = *new RE2("^[A-Za-z0-9+/]{86}==$");
    return patron;
}

bool alguna_clave_acepta(const std::vector<std::string>& claves, std::string_view mensaje,
                         std::span<const std::uint8_t, 64> firma) {
    for (const auto& texto : claves) {
        const auto der = decodificar_base64(texto);
        if (!der || der->size() != prefijo_spki.size() + 32 ||
            !std::equal(prefijo_spki.begin(), prefijo_spki.end(), der->begin()))
            continue;
        const std::span<const std::uint8_t, 32> clave(der->data() + prefijo_spki.size(), 32);
        if (verificar_ed25519(clave, mensaje, firma)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> claves_firma() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/claves-firma.json");
    const auto documento = leer_json(archivo ? archivo->datos : std::string_view());
    std::vector<std::string> claves;
    if (!documento || !documento->is_object() || !documento->contains("claves")) return claves;
    const Json& lista = (*documento)["claves"];
    if (!lista.is_array()) return claves;
    for (const auto& clave : lista)
        if (clave.is_string()) claves.push_back(clave.get<std::string>());
    return claves;
}

std::string mensaje_firmado(std::string_view version, std::string_view sha512_hex) {
    std::string mensaje(linea_firma);
    mensaje += '\n';
    mensaje += version;
    mensaje += '\n';
    mensaje += sha512_hex;
    return mensaje;
}

asio::awaitable<Hecho> comprobar_firma(const std::string& instalador, bool beta, const std::string& version,
                                       const std::string& sha512_hex, const std::filesystem::path& parcial,
                                       const std::vector<std::string>& claves) {
    auto peticion = peticion_descarga(instalador + ".sig", beta);
    peticion.limite = limite_firma;
    const auto resultado = co_await enviar_en_bloqueo(cliente_http(), std::move(peticion));
    // A failure once the head came is a body that could not be read: an empty text,
    // unless the head already said no.
    const std::optional<long> estado =
        resultado ? std::optional<long>(resultado.respuesta->estado) : resultado.estado_sin_cuerpo;
    if (!estado) co_return borrar_sin_error(parcial, "no se ha podido comprobar la firma (" + resultado.error + ")");
    if (*estado < 200 || *estado > 299)
        co_return borrar_sin_error(parcial, "la " + version + " no trae firma (" + estado_http(*estado) + ")");

    const std::string_view cuerpo = resultado ? std::string_view(resultado.respuesta->cuerpo) : std::string_view();
    const std::string_view texto = recortar_espacios_ascii(primeros_caracteres(cuerpo, caracteres_leidos));
    if (RE2::FullMatch(texto, regex_firma())) {
        const auto firma = decodificar_base64(texto);
        if (firma && firma->size() == 64 &&
            alguna_clave_acepta(claves, mensaje_firmado(version, sha512_hex), std::span<const std::uint8_t, 64>(firma->data(), 64)))
            co_return Hecho();
    }
    co_return borrar_sin_error(parcial, "la firma no es de Toravel Kelvane");
}

}  // namespace tkvl

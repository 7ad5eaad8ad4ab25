#include "aplicacion/anterior.hpp"

#include "base/cripto.hpp"
#include "base/json.hpp"
#include "base/texto.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/registro.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view carpeta_actualizador_viejo = "toravel-kelvane-launcher-updater";

constexpr std::string_view identificador_viejo = "8c2e47d1-3a90-5b64-9e1f-04d7a6b3c952";
const std::string clave_desinstalar =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::string(identificador_viejo);
const std::string clave_instalacion = "Software\\" + std::string(identificador_viejo);

constexpr std::string_view prefijo_protegido = "v10";
constexpr std::size_t minimo_protegido = 32;
constexpr std::size_t inicio_cifrado = 15;  // "v10" and the 12-byte nonce
constexpr std::string_view prefijo_clave = "DPAPI";

// Far above what the earlier build wrote (a token of a few KB; a browser's Local State of
// some tens of KB): a larger file is read as unreadable.
constexpr std::uint64_t limite_sesion_vieja = 64u << 10;
constexpr std::uint64_t limite_local_state = 4u << 20;

// The AES key of the protected form: Local State's os_crypt.encrypted_key, Base64 of
// "DPAPI" and a blob of the current user.
std::optional<Bytes> clave_local_state() {
    const auto texto = plataforma::leer_archivo_externo(carpeta_datos() / "Local State", limite_local_state);
    if (!texto) return std::nullopt;
    const auto documento = leer_json(como_texto(*texto));
    if (!documento || !documento->is_object()) return std::nullopt;
    const auto os_crypt = documento->find("os_crypt");
    if (os_crypt == documento->end() || !os_crypt->is_object()) return std::nullopt;
    const auto cifrada = os_crypt->find("encrypted_key");
    if (cifrada == os_crypt->end() || !cifrada->is_string()) return std::nullopt;
    const auto bytes = decodificar_base64(cifrada->get_ref<const std::string&>());
    if (!bytes || bytes->size() < prefijo_clave.size() ||
        !std::equal(prefijo_clave.begin(), prefijo_clave.end(), bytes->begin()))
        return std::nullopt;
    auto clave = proteger_dpapi(std::span(*bytes).subspan(prefijo_clave.size()), false);
    if (!clave || clave->size() != 32) return std::nullopt;
    return *std::move(clave);
}

bool protegido(const Bytes& contenido) {
    return contenido.size() >= minimo_protegido &&
           std::equal(prefijo_protegido.begin(), prefijo_protegido.end(), contenido.begin());
}

std::optional<std::string> token_protegido(const Bytes& contenido) {
    const auto clave = clave_local_state();
    if (!clave) return std::nullopt;
    const std::span todo(contenido);
    const auto claro = descifrar_aes_256_gcm(*clave, todo.subspan(prefijo_protegido.size(), 12),
                                             todo.subspan(inicio_cifrado));
    if (!claro) return std::nullopt;
    std::string token(claro->begin(), claro->end());
    // It goes in a request header like one from the sign-in.
    if (!token_aceptable(token) || !cabe_en_cabecera(token)) return std::nullopt;
    return token;
}

// Nothing is trimmed: a line break after the token makes it unacceptable.
std::optional<std::string> token_plano(const Bytes& contenido) {
    std::string token(contenido.begin(), contenido.end());
    const bool imprimible = std::all_of(token.begin(), token.end(), [](unsigned char c) { return c >= 0x21 && c <= 0x7E; });
    if (!imprimible || !token_aceptable(token)) return std::nullopt;
    return token;
}

// A link (or anything not a folder) goes as itself; only a real folder is emptied, and
// remove_all never follows the links inside it.
bool borrar(const fs::path& ruta) {
    std::error_code error;
    const auto estado = fs::symlink_status(ruta, error);
    if (error) return false;
    if (fs::is_directory(estado)) return fs::remove_all(ruta, error) != static_cast<std::uintmax_t>(-1) && !error;
    return fs::remove(ruta, error) && !error;
}

bool hay_metadatos(const fs::path& ruta) {
    std::error_code error;
    const auto estado = fs::status(ruta, error);
    return !error && fs::exists(estado);
}

}  // namespace

fs::path ruta_sesion_vieja() { return carpeta_datos() / "sesion.bin"; }

void importar_sesion_vieja() {
    const auto ruta = ruta_sesion_vieja();
    if (!hay_metadatos(ruta)) return;

    std::optional<std::string> token;
    if (const auto contenido = plataforma::leer_archivo_externo(ruta, limite_sesion_vieja))
        token = protegido(*contenido) ? token_protegido(*contenido) : token_plano(*contenido);

    if (!token) {
        escribir_log("la sesión de Electron no se ha podido leer: habrá que entrar otra vez");
    } else if (!leer_sesion()) {
        guardar_sesion(*token);
        escribir_log("sesión de Discord pasada desde Electron");
    }
    std::error_code error;
    fs::remove(ruta, error);
}

void borrar_restos_viejos() {
    int cuenta = 0;
    const auto datos = carpeta_datos();
    for (const auto nombre : restos_viejos)
        if (borrar(datos / nombre)) ++cuenta;
    if (borrar(carpeta_local() / carpeta_actualizador_viejo)) ++cuenta;
    if (cuenta > 0) escribir_log("restos de Electron borrados (" + std::to_string(cuenta) + ")");
}

void borrar_entrada_vieja() {
    using plataforma::RaizRegistro;
    auto entrada = plataforma::abrir_clave(RaizRegistro::usuario, clave_desinstalar, false);
    if (!entrada) return;

    std::optional<std::string> carpeta;
    if (auto instalacion = plataforma::abrir_clave(RaizRegistro::usuario, clave_instalacion, false))
        carpeta = (*instalacion)->leer_texto("InstallLocation");

    // An empty text is no folder: it would name the working folder.
    if (carpeta && !carpeta->empty() && hay_metadatos(fs::path(*carpeta) / "Toravel Kelvane.exe")) {
        const auto nombre = (*entrada)->leer_texto("DisplayName").value_or("");
        escribir_log("sigue instalada la versión de Electron (" + nombre + "): no se toca");
        return;
    }
    (*entrada).reset();
    (void)plataforma::borrar_arbol(RaizRegistro::usuario, clave_desinstalar);
    (void)plataforma::borrar_arbol(RaizRegistro::usuario, clave_instalacion);
    escribir_log("entrada vieja de Electron en Aplicaciones borrada");
}

}  // namespace tkvl

#include "soporte/publicacion.hpp"

#include "actualizador/estado.hpp"
#include "actualizador/firma.hpp"
#include "base/base64.hpp"
#include "base/cripto.hpp"
#include "nucleo/comun.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/web_prueba.hpp"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>
#include <vector>

namespace tkvl::prueba {

struct ParEd25519::Clave {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> par{nullptr, EVP_PKEY_free};
};

ParEd25519::ParEd25519() : clave_(std::make_unique<Clave>()) {
    clave_->par.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!clave_->par) throw std::runtime_error("no se ha podido crear la clave");
}

ParEd25519::~ParEd25519() = default;

std::string ParEd25519::publica() const {
    unsigned char* der = nullptr;
    const int largo = i2d_PUBKEY(clave_->par.get(), &der);
    if (largo <= 0) throw std::runtime_error("no se ha podido escribir la clave");
    std::string texto = codificar_base64(std::span<const std::uint8_t>(der, static_cast<std::size_t>(largo)));
    OPENSSL_free(der);
    return texto;
}

std::string ParEd25519::firmar(std::string_view mensaje) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::vector<std::uint8_t> firma(64);
    std::size_t largo = firma.size();
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, clave_->par.get()) != 1 ||
        EVP_DigestSign(ctx.get(), firma.data(), &largo, reinterpret_cast<const unsigned char*>(mensaje.data()),
                       mensaje.size()) != 1)
        throw std::runtime_error("no se ha podido firmar");
    return codificar_base64(firma);
}

std::string nombre_instalador(std::string_view version) {
    return "ToravelKelvane-Launcher-" + std::string(version) + "-instalador.exe";
}

std::string sha512_base64(std::string_view bytes) { return codificar_base64(sha512(bytes)); }
std::string sha512_hex(std::string_view bytes) { return hexadecimal(sha512(bytes)); }

std::string descripcion(std::string_view version, std::string_view instalador, std::string_view tamano,
                        std::string_view suma) {
    const std::string nombre = nombre_instalador(version);
    const std::string t = tamano.empty() ? std::to_string(instalador.size()) : std::string(tamano);
    const std::string s = suma.empty() ? sha512_base64(instalador) : std::string(suma);
    return "version: " + std::string(version) + "\nfiles:\n  - url: " + nombre + "\n    sha512: " + s +
           "\n    size: " + t + "\npath: " + nombre + "\nsha512: " + s + "\nreleaseDate: '2026-12-31T09:00:00.000Z'\n";
}

void CarpetaDescargas::escribir(std::string_view nombre, std::string_view contenido) const {
    escribir_archivo(ruta() / std::string(nombre), contenido);
}

void CarpetaDescargas::publicar(std::string_view version, std::string_view instalador, const ParEd25519& firmante,
                                std::string_view canal) const {
    const std::string nombre = nombre_instalador(version);
    escribir(std::string(canal) + ".yml", descripcion(version, instalador));
    escribir(nombre, instalador);
    escribir(nombre + ".sig", firmante.firmar(mensaje_firmado(version, sha512_hex(instalador))) + "\n");
}

PruebaActualizacion::PruebaActualizacion() : web(web_en_marcha()) {
    fijar_version("2.0.1");
    app_doble().reiniciar();
    reiniciar_estado_datos();
    descartar_instalador();
    web.servir_descargas(descargas.ruta());
}

PruebaActualizacion::~PruebaActualizacion() {
    descartar_instalador();
    web.servir_descargas({});
}

OpcionesBusqueda PruebaActualizacion::opciones() const {
    return OpcionesBusqueda{{clave.publica()}, std::chrono::seconds(5)};
}

std::optional<std::string> PruebaActualizacion::buscar() const { return fallo_de(ejecutar(buscar_actualizacion(opciones()))); }

std::vector<Json> PruebaActualizacion::eventos() {
    std::vector<Json> cargas;
    for (const auto& evento : app_doble().eventos())
        if (evento.evento == "actualizacion") cargas.push_back(Json::parse(evento.json));
    return cargas;
}

std::vector<std::string> PruebaActualizacion::archivos_actualizacion() {
    std::vector<std::string> nombres;
    std::error_code error;
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta_actualizacion(), error))
        nombres.push_back(entrada.path().filename().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

std::string PruebaActualizacion::log() const {
    std::error_code error;
    const auto ruta = entorno.datos() / "launcher.log";
    return std::filesystem::exists(ruta, error) ? leer_archivo(ruta) : std::string();
}

}  // namespace tkvl::prueba

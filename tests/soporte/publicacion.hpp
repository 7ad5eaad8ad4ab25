// Releases for self-update tests: Ed25519 key pairs made by the test, and a downloads
// folder with a description, an installer and its signature, as the release process
// lays them out.
#pragma once

#include "actualizador/buscar.hpp"
#include "base/json.hpp"
#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl::prueba {

class ParEd25519 {
public:
    ParEd25519();
    ~ParEd25519();
    ParEd25519(const ParEd25519&) = delete;
    ParEd25519& operator=(const ParEd25519&) = delete;

    // The public key as the built-in list writes it: Base64 of its SPKI DER.
    std::string publica() const;
    // Base64 of the signature over the bytes.
    std::string firmar(std::string_view mensaje) const;

private:
    struct Clave;
    std::unique_ptr<Clave> clave_;
};

// The installer's file name for a version.
std::string nombre_instalador(std::string_view version);
// SHA-512 of the bytes in Base64 and in lower-case hexadecimal.
std::string sha512_base64(std::string_view bytes);
std::string sha512_hex(std::string_view bytes);

// A description in the form the release process writes (an indented sha512 under
// `files:` too); `tamano` and `suma` stand in for the real values when given.
std::string descripcion(std::string_view version, std::string_view instalador, std::string_view tamano = {},
                        std::string_view suma = {});

class CarpetaDescargas {
public:
    const std::filesystem::path& ruta() const { return carpeta_.ruta(); }
    void escribir(std::string_view nombre, std::string_view contenido) const;
    // latest.yml (or beta.yml), the installer and its signature by `firmante`.
    void publicar(std::string_view version, std::string_view instalador, const ParEd25519& firmante,
                  std::string_view canal = "latest") const;

private:
    CarpetaTemporal carpeta_;
};

class WebPrueba;

// A running 2.0.1 in fresh folders, the fake site serving a downloads folder, a key
// pair of the test's own that the checks trust, and nothing prepared.
class PruebaActualizacion : public ::testing::Test {
protected:
    PruebaActualizacion();
    ~PruebaActualizacion() override;

    OpcionesBusqueda opciones() const;
    std::optional<std::string> buscar() const;
    // The payloads of the `actualizacion` events so far.
    static std::vector<Json> eventos();
    static std::vector<std::string> archivos_actualizacion();
    std::string log() const;

    EntornoPrueba entorno;
    WebPrueba& web;
    CarpetaDescargas descargas;
    ParEd25519 clave;
};

}  // namespace tkvl::prueba

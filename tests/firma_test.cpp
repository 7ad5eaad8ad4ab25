/*
 * Tests the check of an installer's signature file against a list of public keys. The fixture
 * signs the expected text with a test key, and its helper serves a signature from the test web
 * server, writes the partial installer, runs the check and returns the failure text, or nothing on
 * success. The tests then vary one input at a time: the body served, the keys or the HTTP status.
 */
#include "actualizador/firma.hpp"

#include "base/base64.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/publicacion.hpp"
#include "soporte/resultado.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkvl {
namespace {

using prueba::nombre_instalador;

class FirmaTest : public prueba::PruebaActualizacion {
protected:
    // Checks `cuerpo` as the signature file of 2.0.2 with `claves`; the partial file
    // must be gone exactly when the check failed.
    std::optional<std::string> comprobar(std::string cuerpo, std::vector<std::string> claves, int estado = 200) const {
        web.responder_texto("/descargas/" + nombre + ".sig", estado, std::move(cuerpo), "text/plain");
        // Written again on every call, since a failed check removes it and the next case needs it
        // back.
        prueba::escribir_archivo(parcial, "instalador");
        auto fallo = prueba::fallo_de(prueba::ejecutar(comprobar_firma(nombre, false, "2.0.2", hex, parcial, claves)));
        EXPECT_EQ(std::filesystem::exists(parcial), !fallo) << cuerpo;
        return fallo;
    }

    // These four are initialised in the order declared: `parcial` uses `nombre`, and `buena` uses
    // `hex`, so neither may move above the one it needs.
    const std::string nombre = nombre_instalador("2.0.2");
    const std::string hex = prueba::sha512_hex("instalador");
    const std::filesystem::path parcial = entorno.raiz() / (nombre + ".parcial");
    const std::string buena = clave.firmar(mensaje_firmado("2.0.2", hex));
};

TEST_F(FirmaTest, ElTextoFirmadoSonTresLineasSinSaltoFinal) {
    // TKVL-LAUNCHER has 13 characters with its dash. A change to this line changes the text that
    // gets signed, so signatures made over the old text stop verifying.
    EXPECT_EQ(linea_firma.size(), 13u);
    EXPECT_EQ(mensaje_firmado("2.0.2-beta.1", "ab12"), "TKVL-LAUNCHER\n2.0.2-beta.1\nab12");
}

TEST_F(FirmaTest, AceptaSoloLaFirmaBienFormadaDeUnaClaveDeLaLista) {
    const std::string no_vale = "la firma no es de Toravel Kelvane";
    // This and the next two are genuine signatures by the listed key, each over a slightly
    // different text, so they fail for their content and not for their form.
    const std::string de_base64 = clave.firmar(mensaje_firmado("2.0.2", prueba::sha512_base64("instalador")));
    const std::string con_salto = clave.firmar(mensaje_firmado("2.0.2", hex) + "\n");
    const std::string otra_version = clave.firmar(mensaje_firmado("2.0.3", hex));
    const struct {
        const char* nombre;
        std::string cuerpo;
        // Empty means accepted. An Ed25519 signature is 64 bytes, which makes 88 Base64 characters
        // with the two padding signs, so the 87 and 89 cases miss by one each way. A few blanks
        // around it are accepted, but not 200 in front.
        std::optional<std::string> fallo;
    } casos[] = {
        {"con salto final", buena + "\n", std::nullopt},
        {"con blancos alrededor", " \t" + buena + " \r\n", std::nullopt},
        {"87 caracteres", buena.substr(1), no_vale},
        {"89 caracteres", "A" + buena, no_vale},
        {"fuera del alfabeto", "-" + buena.substr(1), no_vale},
        {"un solo =", buena.substr(0, 87) + "A=", no_vale},
        {"firma nula de 88 caracteres", std::string(86, 'A') + "==", no_vale},
        {"después de 200 caracteres", std::string(200, ' ') + buena, no_vale},
        {"firmada con la suma en Base64", de_base64, no_vale},
        {"firmada con salto final", con_salto, no_vale},
        {"de otra versión", otra_version, no_vale},
        {"vacía", "", no_vale},
    };
    for (const auto& caso : casos) EXPECT_EQ(comprobar(caso.cuerpo, {clave.publica()}), caso.fallo) << caso.nombre;
}

TEST_F(FirmaTest, RecorreLaListaSaltandoLasClavesInservibles) {
    const prueba::ParEd25519 otra;
    auto prefijo_malo = decodificar_base64(otra.publica()).value();
    // Flips every bit of one prefix byte, so it differs whatever it was, while the length and the
    // point stay right.
    prefijo_malo[3] ^= 0xff;
    auto punto_malo = decodificar_base64(otra.publica()).value();
    // Leaves the 12-byte prefix intact and spoils only the point after it.
    std::fill(punto_malo.begin() + 12, punto_malo.end(), 0xff);
    // Each entry fails differently: bad Base64, bad prefix, bad point, or too few bytes (56
    // characters decode to just 42).
    const std::vector<std::string> inservibles = {
        "no es base64", codificar_base64(prefijo_malo), codificar_base64(punto_malo),
        otra.publica().substr(0, 56), "MCowBQYDK2VwAyEA",  // short
    };
    // `otra` is a well-formed key that didn't sign this, so the search must go on to the next key
    // after a failed verification.
    EXPECT_EQ(comprobar(buena, {otra.publica(), clave.publica()}), std::nullopt) << "la segunda firma";
    auto con_inservibles = inservibles;
    con_inservibles.push_back(clave.publica());
    EXPECT_EQ(comprobar(buena, con_inservibles), std::nullopt) << "inservibles y luego la buena";
    EXPECT_EQ(comprobar(buena, inservibles), "la firma no es de Toravel Kelvane") << "solo inservibles";
    // With no keys the answer is a refusal, not a pass.
    EXPECT_EQ(comprobar(buena, {}), "la firma no es de Toravel Kelvane") << "lista vacía";
}

TEST_F(FirmaTest, SinArchivoDeFirmaFallaConElEstado) {
    // A bad status has its own message, so a missing file isn't reported as a wrong signature.
    EXPECT_EQ(comprobar("no", {clave.publica()}, 404), "la 2.0.2 no trae firma (404 Not Found)");
    EXPECT_EQ(comprobar("no", {clave.publica()}, 503), "la 2.0.2 no trae firma (503 Service Unavailable)");
    // Only 200 to 299 count, even with a signature that verifies in the body.
    EXPECT_EQ(comprobar(buena, {clave.publica()}, 300), "la 2.0.2 no trae firma (300 Multiple Choices)");
}

TEST_F(FirmaTest, LaListaIntegradaTieneLaClaveDeLasVersiones) {
    // Compares the whole list, so adding, removing or replacing a built-in key means changing this
    // line as well.
    EXPECT_EQ(claves_firma(), std::vector<std::string>{"MCowBQYDK2VwAyEA+DSYUIDRTRxfOf1cMAnpuV3NCYUAXKhDpB2KjeZxoKI="});
}

}  // namespace
}  // namespace tkvl

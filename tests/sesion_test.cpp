#include "compartido/sesion.hpp"

#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tkvl {
namespace {

using prueba::EntornoPrueba;

std::string repetir(std::string_view trozo, std::size_t veces) {
    std::string texto;
    for (std::size_t i = 0; i < veces; ++i) texto += trozo;
    return texto;
}

std::vector<std::uint8_t> bytes_de(std::string_view texto) { return {texto.begin(), texto.end()}; }

TEST(Sesion, LaRutaEstaEnLaCarpetaDeDatos) {
    EntornoPrueba entorno;
    EXPECT_EQ(ruta_sesion(), entorno.datos() / "sesion.dat");
}

TEST(Sesion, LimitesDelTokenEnUnidadesUtf16) {
    struct Caso {
        const char* nombre;
        std::string token;
        bool vale;
    };
    const std::vector<Caso> casos = {
        {"20 ASCII", std::string(20, 'a'), false},
        {"21 ASCII", std::string(21, 'a'), true},
        {"3999 ASCII", std::string(3999, 'a'), true},
        {"4000 ASCII", std::string(4000, 'a'), false},
        {"5 caracteres", "abcde", false},
        {"11 por encima de U+FFFF son 22 unidades", repetir("\U0001F600", 11), true},
        {"10 por encima de U+FFFF son 20 unidades", repetir("\U0001F600", 10), false},
        {"2000 por encima de U+FFFF son 4000 unidades", repetir("\U0001F600", 2000), false},
        {"20 eñes son 40 bytes pero 20 unidades", repetir("ñ", 20), false},
        {"21 eñes", repetir("ñ", 21), true},
        {"blancos alrededor se guardan tal cual", "  token-con-blancos-alrededor \n", true},
    };
    for (const auto& caso : casos) {
        EntornoPrueba entorno;
        guardar_sesion(caso.token);
        EXPECT_TRUE(std::filesystem::exists(ruta_sesion())) << caso.nombre;  // no length check on write
        const auto leido = leer_sesion();
        if (caso.vale) EXPECT_EQ(leido, caso.token) << caso.nombre;
        else EXPECT_FALSE(leido) << caso.nombre;
    }
}

TEST(Sesion, ElTokenNoLlegaAlDiscoEnClaro) {
    EntornoPrueba entorno;
    const std::string token = "token-secreto-de-la-web-1234567890";
    guardar_sesion(token);
    const std::string contenido = prueba::leer_archivo(ruta_sesion());
    EXPECT_EQ(contenido.find("token-secreto"), std::string::npos);
    EXPECT_NE(contenido.size(), 0u);
    // The key lives outside the data folder, readable by its owner only.
    struct stat datos {};
    ASSERT_EQ(::stat(entorno.clave_proteccion().c_str(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(entorno.datos() / "clave-proteccion"));
}

TEST(Sesion, GuardarNadaBorraYSinArchivoNoFalla) {
    EntornoPrueba entorno;
    guardar_sesion(std::nullopt);  // no file yet
    EXPECT_FALSE(std::filesystem::exists(ruta_sesion()));
    guardar_sesion(std::string(30, 'x'));
    guardar_sesion(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(ruta_sesion()));
    EXPECT_FALSE(leer_sesion());
}

TEST(Sesion, CreaLaCarpetaDeDatosSiFalta) {
    EntornoPrueba entorno;
    std::filesystem::remove_all(entorno.appdata());
    guardar_sesion(std::string(25, 'k'));
    EXPECT_EQ(leer_sesion(), std::string(25, 'k'));
}

TEST(Sesion, UnArchivoDanadoSeLeeComoNingunaYSeQuedaEnElDisco) {
    EntornoPrueba entorno;
    guardar_sesion(std::string(40, 'z'));
    std::string contenido = prueba::leer_archivo(ruta_sesion());
    for (const std::size_t posicion : {std::size_t{0}, std::size_t{5}, contenido.size() - 1}) {
        std::string danado = contenido;
        danado[posicion] = static_cast<char>(danado[posicion] ^ 0x01);
        prueba::escribir_archivo(ruta_sesion(), danado);
        EXPECT_FALSE(leer_sesion()) << posicion;
        EXPECT_EQ(prueba::leer_archivo(ruta_sesion()), danado);
    }
    prueba::escribir_archivo(ruta_sesion(), contenido.substr(0, 10));
    EXPECT_FALSE(leer_sesion());
}

TEST(Sesion, UnaCarpetaEnLugarDelArchivoSeLeeComoNinguna) {
    EntornoPrueba entorno;
    // Opening a folder succeeds; it is the read that fails.
    std::filesystem::create_directories(ruta_sesion());
    EXPECT_FALSE(leer_sesion());
    EXPECT_TRUE(std::filesystem::is_directory(ruta_sesion()));
}

TEST(Sesion, UnArchivoDeOtroUsuarioSeLeeComoNinguna) {
    EntornoPrueba entorno;
    guardar_sesion(std::string(40, 'u'));
    ASSERT_TRUE(leer_sesion());
    // Another user (or machine) has another key.
    prueba::VariableTemporal otra_clave("TKVL_CLAVE_PROTECCION", (entorno.raiz() / "otro-usuario" / "clave").string());
    EXPECT_FALSE(leer_sesion());
    EXPECT_TRUE(std::filesystem::exists(ruta_sesion()));
    // Reading does not make the other user a key.
    EXPECT_FALSE(std::filesystem::exists(entorno.raiz() / "otro-usuario" / "clave"));
}

TEST(Sesion, UnContenidoQueNoEsUtf8SeLeeComoNinguna) {
    EntornoPrueba entorno;
    const auto invalido = bytes_de("token-de-veinticinco-\xC3\x28-bytes");
    const auto blob = proteger_dpapi(invalido, true);
    ASSERT_TRUE(blob);
    prueba::escribir_archivo(ruta_sesion(), std::string(blob->begin(), blob->end()));
    EXPECT_FALSE(leer_sesion());
}

TEST(ProtegerDpapi, IdaYVueltaIncluidoVacio) {
    EntornoPrueba entorno;
    for (const auto& entrada : {bytes_de(""), bytes_de("hola"), std::vector<std::uint8_t>(5000, 0xAB)}) {
        const auto blob = proteger_dpapi(entrada, true);
        ASSERT_TRUE(blob);
        EXPECT_NE(*blob, entrada);
        EXPECT_EQ(prueba::valor_de(proteger_dpapi(*blob, false)), entrada);
    }
    // Two protections of the same bytes differ (fresh nonce each time).
    EXPECT_NE(prueba::valor_de(proteger_dpapi(bytes_de("igual"), true)),
              prueba::valor_de(proteger_dpapi(bytes_de("igual"), true)));
    EXPECT_FALSE(proteger_dpapi(bytes_de("no es un blob"), false));
}

TEST(ProtegerDpapi, UnaClaveQueOtrosPuedenLeerNoSeUsa) {
    EntornoPrueba entorno;
    guardar_sesion(std::string(30, 'p'));
    ASSERT_TRUE(leer_sesion());
    ::chmod(entorno.clave_proteccion().c_str(), 0644);
    EXPECT_FALSE(leer_sesion());
    EXPECT_FALSE(proteger_dpapi(bytes_de("x"), true));
    EXPECT_EQ(prueba::fallo_de(proteger_dpapi(bytes_de("x"), true)), "la clave de protección la pueden leer otros");
    // A token that cannot be protected leaves no older token behind.
    guardar_sesion(std::string(30, 'q'));
    EXPECT_FALSE(std::filesystem::exists(ruta_sesion()));
}

}  // namespace
}  // namespace tkvl

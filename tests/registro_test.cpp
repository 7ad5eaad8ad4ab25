/*
 * Exercises the registry functions against a JSON file that stands in for the registry in a
 * temporary environment. Keys are opened or created with abrir_clave, values are read, written and
 * removed through the key it returns, and borrar_arbol removes whole branches. Some tests write
 * the store by hand first, to try other value types or damaged content.
 */
#include "plataforma/registro.hpp"

#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <gtest/gtest.h>

namespace tkvl::plataforma {
namespace {

TEST(Registro, CrearEscribirLeerYBorrar) {
    prueba::EntornoPrueba entorno;
    // The last argument says whether a missing key may be created. With false, opening one that is
    // not there is a failure.
    EXPECT_FALSE(abrir_clave(RaizRegistro::usuario, "Software\\Prueba", false));
    auto apertura = abrir_clave(RaizRegistro::usuario, "Software\\Prueba\\Hija", true);
    ASSERT_TRUE(apertura) << apertura.fallo();
    EXPECT_TRUE((*apertura)->escribir_texto("Nombre", "Valor «ñ»"));

    // Names compare as the registry does: without regard to case.
    auto otra = abrir_clave(RaizRegistro::usuario, "software\\PRUEBA\\hija\\", false);
    // The path differs in case and ends in a backslash, and must still lead to the same key.
    ASSERT_TRUE(otra);
    auto& clave = *otra;
    EXPECT_EQ(clave->leer_texto("nombre"), "Valor «ñ»");
    // Reading a value as another type gives nothing instead of a conversion.
    EXPECT_EQ(clave->leer_dword("nombre"), std::nullopt);
    EXPECT_TRUE(abrir_clave(RaizRegistro::usuario, "Software\\Prueba", false));  // parents exist
    EXPECT_FALSE(abrir_clave(RaizRegistro::maquina, "Software\\Prueba", false));

    // Removing what is not there succeeds and says so.
    EXPECT_EQ(prueba::valor_de(clave->borrar_valor("Nombre")), true);
    EXPECT_EQ(prueba::valor_de(clave->borrar_valor("Nombre")), false);
    EXPECT_EQ(clave->leer_texto("Nombre"), std::nullopt);

    // Removing the parent takes Hija with it but leaves Software in place. A second removal still
    // succeeds and carries false, because nothing was there.
    EXPECT_EQ(prueba::valor_de(borrar_arbol(RaizRegistro::usuario, "Software\\Prueba")), true);
    EXPECT_FALSE(abrir_clave(RaizRegistro::usuario, "Software\\Prueba\\Hija", false));
    EXPECT_TRUE(abrir_clave(RaizRegistro::usuario, "Software", false));
    EXPECT_EQ(prueba::valor_de(borrar_arbol(RaizRegistro::usuario, "Software\\Prueba")), false);
}

TEST(Registro, TiposDeTextoYDword) {
    prueba::EntornoPrueba entorno;
    // The store goes from root to key path to value name. The empty name holds the key's default
    // value.
    prueba::escribir_archivo(entorno.registro(), R"({"HKEY_CLASSES_ROOT": {"fivem\\shell\\open\\command": {
        "": {"tipo": "REG_EXPAND_SZ", "dato": "%LOCALAPPDATA%\\FiveM\\FiveM.exe"},
        "lista": {"tipo": "REG_MULTI_SZ", "dato": ["a", "b"]},
        "numero": {"tipo": "REG_DWORD", "dato": 7}}}})");
    auto clave = abrir_clave(RaizRegistro::clases, "fivem\\shell\\open\\command", false);
    ASSERT_TRUE(clave) << clave.fallo();
    // The variable in a REG_EXPAND_SZ value comes back as written, not expanded.
    EXPECT_EQ((*clave)->leer_texto(""), "%LOCALAPPDATA%\\FiveM\\FiveM.exe");
    // The strings of a list are joined with a line break.
    EXPECT_EQ((*clave)->leer_texto("lista"), "a\nb");
    EXPECT_EQ((*clave)->leer_dword("numero"), 7u);
    EXPECT_EQ((*clave)->leer_texto("numero"), std::nullopt);
}

TEST(Registro, UnAlmacenDanadoNoSeSobrescribe) {
    prueba::EntornoPrueba entorno;
    prueba::escribir_archivo(entorno.registro(), "{roto");
    // Creation is allowed here, and it still has to fail: starting over with an empty store would
    // lose whatever the damaged file held.
    EXPECT_FALSE(abrir_clave(RaizRegistro::usuario, "Software\\X", true));
    EXPECT_EQ(prueba::leer_archivo(entorno.registro()), "{roto");
}

// Valid JSON of another shape counts as damaged: every operation fails as a value.
TEST(Registro, UnAlmacenDeOtraFormaEsUnFalloYNoUnaExcepcion) {
    // The wrong shape sits one level deeper in each case: root, key, value and the value's type.
    const struct {
        const char* nombre;
        const char* contenido;
    } casos[] = {
        {"raíz que no es objeto", R"({"HKEY_CURRENT_USER": 1})"},
        {"clave que no es objeto", R"({"HKEY_CURRENT_USER": {"software\\x": "texto"}})"},
        {"valor que no es objeto", R"({"HKEY_CURRENT_USER": {"software\\x": {"nombre": 3}}})"},
        {"tipo que no es texto", R"({"HKEY_CURRENT_USER": {"software\\x": {"nombre": {"tipo": 1, "dato": "a"}}}})"},
    };
    for (const auto& caso : casos) {
        prueba::EntornoPrueba entorno;
        prueba::escribir_archivo(entorno.registro(), caso.contenido);
        // An exception is recorded as a failure of this case, and the loop goes on with the
        // others.
        EXPECT_NO_THROW(EXPECT_FALSE(abrir_clave(RaizRegistro::usuario, "Software\\X", true))) << caso.nombre;
        EXPECT_NO_THROW(EXPECT_FALSE(borrar_arbol(RaizRegistro::usuario, "Software\\X"))) << caso.nombre;
        EXPECT_EQ(prueba::leer_archivo(entorno.registro()), caso.contenido) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl::plataforma

/*
 * Checks the writer that hashes and stores a stream of pieces at once, against a real file and a
 * one-shot digest of the same bytes. Pieces go in through anadir, and terminar reports the first
 * test's success or the second's write failure.
 */
#include "actualizador/volcado.hpp"

#include "soporte/entorno.hpp"
#include "soporte/resultado.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tkvl {
namespace {

TEST(VolcadoParalelo, SumaYEscribeTodoEnOrden) {
    const prueba::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / "parcial";
    plataforma::ArchivoEscritura archivo;
    ASSERT_TRUE(archivo.crear(ruta));
    Sha512 suma;
    std::string todo;
    {
        // The inner scope ends the writer, which works on the file and the digest, before either
        // is closed or finished.
        VolcadoParalelo volcado(archivo, suma);
        // Pieces of every size up to several blocks, so that the queue fills and drains.
        for (std::size_t i = 0; i < 600; ++i) {
            // Piece 0 is exactly 3 MiB, piece 1 has 37 bytes and piece 50 has 3 MiB + 1850. The
            // changing letter makes swapped pieces visible.
            const std::string trozo(i * 37 % 20'000 + (i % 50 == 0 ? 3u << 20 : 0u), static_cast<char>('a' + i % 26));
            todo += trozo;
            ASSERT_TRUE(volcado.anadir(trozo));
        }
        EXPECT_EQ(prueba::fallo_de(volcado.terminar()), std::nullopt);
    }
    archivo.cerrar();
    EXPECT_EQ(suma.terminar(), sha512(todo));
    EXPECT_EQ(prueba::leer_archivo(ruta), todo);
}

TEST(VolcadoParalelo, UnFalloDeEscrituraParaLaEntradaYSeDevuelve) {
    plataforma::ArchivoEscritura sin_abrir;
    Sha512 suma;
    VolcadoParalelo volcado(sin_abrir, suma);
    const std::string bloque(1u << 20, 'x');
    bool aceptado = true;
    // Blocks may be accepted before the failure is noticed, so up to 20 are offered until one is
    // refused.
    for (int i = 0; i < 20 && aceptado; ++i) aceptado = volcado.anadir(bloque);
    EXPECT_FALSE(aceptado);
    EXPECT_EQ(prueba::fallo_de(volcado.terminar()), "Bad file descriptor");
}

}  // namespace
}  // namespace tkvl

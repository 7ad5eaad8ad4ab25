// Every unit must make the same choice of Asio's aligned allocation, whatever it
// included first: a coroutine frame made by one unit's inline code is freed by
// another's.
#include <cstdlib>
#include <string>

#include <asio/detail/config.hpp>

#include "soporte/asio_primero.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(Asio, LaAsignacionAlineadaNoDependeDelOrdenDeLasCabeceras) {
#if defined(ASIO_HAS_STD_ALIGNED_ALLOC)
    constexpr bool aqui = true;
#else
    constexpr bool aqui = false;
#endif
    EXPECT_EQ(prueba::asio_alinea_sin_cabeceras_antes(), aqui);
}

}  // namespace
}  // namespace tkvl

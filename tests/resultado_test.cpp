#include "base/resultado.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tkvl {
namespace {

Resultado<int> mitad(int n) {
    if (n % 2 != 0) return Fallo{"impar"};
    return n / 2;
}

TEST(Resultado, UnValorOElPorQueNo) {
    const auto bien = mitad(8);
    ASSERT_TRUE(bien);
    EXPECT_EQ(*bien, 4);
    const auto mal = mitad(7);
    ASSERT_FALSE(mal);
    EXPECT_EQ(mal.fallo(), "impar");
}

TEST(Resultado, UnTextoComoValorNoSeConfundeConElFallo) {
    const Resultado<std::string> valor = std::string("hola");
    ASSERT_TRUE(valor.ok());
    EXPECT_EQ(*valor, "hola");
    EXPECT_EQ(valor->size(), 4u);
    const Resultado<std::string> fallo = Fallo{"hola"};
    EXPECT_FALSE(fallo.ok());
}

TEST(Resultado, ElValorSeSacaSinCopiar) {
    Resultado<std::unique_ptr<int>> r = std::make_unique<int>(3);
    const auto sacado = *std::move(r);
    EXPECT_EQ(*sacado, 3);
}

TEST(Hecho, HechoOFallido) {
    const Hecho bien;
    EXPECT_TRUE(bien);
    const Hecho mal = Fallo{"sin espacio"};
    ASSERT_FALSE(mal);
    EXPECT_EQ(mal.fallo(), "sin espacio");
}

}  // namespace
}  // namespace tkvl

#include "base/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tkvl {
namespace {

std::string rechazo(std::string_view texto) {
    const auto leida = leer_version_semantica(texto);
    return leida ? "" : leida.fallo();
}

TEST(VersionSemantica, LeeLasFormasValidasYRechazaLasDemasDiciendoPorQue) {
    for (const char* buena : {"0.0.0", "2.0.2", "2.0.2-beta.12", "1.0.0-alpha.1+build.5", "10.20.30", "1.0.0-0A.is.legal"})
        EXPECT_EQ(rechazo(buena), "") << buena;
    for (const char* mala : {"02.0.2", "2.00.2", "2.0", "2.0.2.1", "v2.0.2", "2.0.2-", "2.0.2-beta..1", "2.0.2-01",
                             "2.0.2+", "99999999999999999999.0.0", "", "2.0.2-beta_1"}) {
        const auto motivo = rechazo(mala);
        EXPECT_NE(motivo, "") << mala;
        EXPECT_NE(motivo.find(std::string("«") + mala + "»"), std::string::npos) << motivo;
    }
}

TEST(VersionSemantica, PrecedenciaDeLaNorma) {
    const auto v = [](std::string_view texto) { return *leer_version_semantica(texto); };
    // Section 11's example chain, then the cases the update check relies on.
    const std::vector<std::string> orden = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                            "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "2.0.1",
                                            "2.0.2-beta.3", "2.0.2-beta.12", "2.0.2", "2.0.10", "2.1.0", "10.0.0"};
    for (std::size_t i = 0; i + 1 < orden.size(); ++i) {
        EXPECT_TRUE(comparar_precedencia(v(orden[i]), v(orden[i + 1])) < 0) << orden[i] << " < " << orden[i + 1];
        EXPECT_TRUE(comparar_precedencia(v(orden[i + 1]), v(orden[i])) > 0) << orden[i + 1] << " > " << orden[i];
    }
    EXPECT_TRUE(comparar_precedencia(v("2.0.2+a"), v("2.0.2+b")) == 0);
}

}  // namespace
}  // namespace tkvl

#include "base/estado_http.hpp"

#include <gtest/gtest.h>

namespace tkvl {
namespace {

TEST(EstadoHttp, ElCodigoConSuFraseOSoloSinElla) {
    const struct {
        long codigo;
        const char* texto;
    } casos[] = {
        {100, "100 Continue"},  {200, "200 OK"},        {404, "404 Not Found"},
        {418, "418 I'm a teapot"}, {503, "503 Service Unavailable"}, {511, "511 Network Authentication Required"},
        // Codes the registry leaves unassigned, and values no server sends.
        {299, "299"}, {306, "306"}, {0, "0"}, {-1, "-1"}, {1404, "1404"},
    };
    for (const auto& caso : casos) EXPECT_EQ(estado_http(caso.codigo), caso.texto) << caso.codigo;
}

}  // namespace
}  // namespace tkvl

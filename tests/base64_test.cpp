/*
 * Checks the Base64 encoder and decoder against fixed pairs in both directions, then checks that
 * the decoder gives no result for text outside the padded standard form.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {
namespace {

std::vector<std::uint8_t> bytes(std::string_view texto) { return {texto.begin(), texto.end()}; }

TEST(Base64, CodificaConRellenoYDecodificaSoloLaFormaEstricta) {
    const struct {
        const char* claro;
        const char* texto;
    } vectores[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                    {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& v : vectores) {
        EXPECT_EQ(codificar_base64(bytes(v.claro)), v.texto) << v.claro;
        EXPECT_EQ(codificar_base64(std::string_view(v.claro)), v.texto) << v.claro;
        EXPECT_EQ(decodificar_base64(v.texto), bytes(v.claro)) << v.texto;
    }
    // "Zh==" has the right length and padding, but h is 33 (100001) and its last four bits, which
    // padding discards, are not zero.
    for (const char* malo : {"Zg", "Zg=", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zh==", "Zm9=", "=Zm9", "Zg==Zm9v", "Zm=v"})
        EXPECT_FALSE(decodificar_base64(malo)) << malo;
}

}  // namespace
}  // namespace tkvl

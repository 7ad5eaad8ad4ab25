// Any output of the process list: read without fault, and a match names FiveM.
#include "base/texto.hpp"
#include "compartido/fivem.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    if (!tkvl::salida_muestra_fivem(texto)) return 0;
    // Bytes that are not valid UTF-8 are replaced first, and the ASCII name being looked for is
    // untouched by that.
    std::string minusculas = tkvl::utf8_con_reemplazo(texto);
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Looser than a real match: the two pieces are sought separately, so "FiveM.exe" in quotes
    // passes, but so would the pieces lying apart.
    if (minusculas.find("fivem") == std::string::npos || minusculas.find(".exe\"") == std::string::npos)
        __builtin_trap();
    return 0;
}

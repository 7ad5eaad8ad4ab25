// Any text: the page's own URLs are tkvl://localhost only, and a link that may leave
// for the browser is an https URL without blanks, controls or backslashes.
#include "compartido/api.hpp"
#include "comunidad/enlaces.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool empieza_sin_mayusculas(std::string_view texto, std::string_view prefijo) {
    if (texto.size() < prefijo.size()) return false;
    for (std::size_t i = 0; i < prefijo.size(); ++i) {
        const char c = texto[i] >= 'A' && texto[i] <= 'Z' ? static_cast<char>(texto[i] - 'A' + 'a') : texto[i];
        if (c != prefijo[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tkvl::fijar_base_api("https://toravelkelvane.es");
    tkvl::bloquear_estado_datos()->enlaces = {"https://tienda.example.org/oferta", "http://viejo.example.org/"};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    if (tkvl::url_propia(texto)) {
        if (!empieza_sin_mayusculas(texto, "tkvl://localhost")) __builtin_trap();
        const std::string_view resto = texto.substr(16);
        if (!resto.empty() && resto[0] != '/' && resto[0] != '?' && resto[0] != '#') __builtin_trap();
    }
    if (tkvl::enlace_permitido(texto)) {
        // "https:/host" reads as https://host here and in browsers alike.
        if (!empieza_sin_mayusculas(texto, "https:")) __builtin_trap();
        for (const unsigned char c : texto)
            if (c <= 0x20 || c == 0x7F || c == '\\') __builtin_trap();
    }
    return 0;
}

#include "base/texto.hpp"

#include <algorithm>
#include <cstdint>

namespace tkvl {
namespace {

// Length of the valid sequence at `i`, or 0 when it is not valid UTF-8.
std::size_t secuencia(std::string_view t, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(t[k]); };
    const std::uint8_t c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t punto;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; punto = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; punto = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; punto = c & 0x07; }
    else return 0;
    if (i + n > t.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        punto = (punto << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && punto < 0x800) || (n == 4 && punto < 0x10000)) return 0;
    if (punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF)) return 0;
    return n;
}

// The one UTF-16 rule: a supplementary character is two units, any other character one,
// and a byte that starts no valid sequence is a character of one unit.
struct PasoUtf16 {
    std::size_t bytes, unidades;
};
PasoUtf16 paso_utf16(std::string_view texto, std::size_t i) {
    const std::size_t n = secuencia(texto, i);
    return {n ? n : 1, n == 4 ? 2u : 1u};
}

}  // namespace

bool utf8_valido(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = secuencia(texto, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t unidades_utf16(std::string_view texto) {
    std::size_t unidades = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const auto paso = paso_utf16(texto, i);
        unidades += paso.unidades;
        i += paso.bytes;
    }
    return unidades;
}

std::string recortar_utf16(std::string_view texto, std::size_t limite) {
    std::size_t unidades = 0, i = 0;
    while (i < texto.size()) {
        const auto paso = paso_utf16(texto, i);
        if (unidades + paso.unidades > limite) break;
        unidades += paso.unidades;
        i += paso.bytes;
    }
    return std::string(texto.substr(0, i));
}

void anadir_utf8_con_reemplazo(std::string& destino, std::string_view bytes) {
    // Valid runs are copied whole: logs of megabytes go through here.
    std::size_t copiado = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        if (const std::size_t n = secuencia(bytes, i)) {
            i += n;
            continue;
        }
        destino.append(bytes.substr(copiado, i - copiado));
        destino += "\xEF\xBF\xBD";
        copiado = ++i;
    }
    destino.append(bytes.substr(copiado));
}

PuntoUtf8 punto_utf8(std::string_view texto, std::size_t i) {
    const auto c = static_cast<std::uint8_t>(texto[i]);
    const std::size_t n = secuencia(texto, i);
    if (n == 0) return {0xFFFD, 1};
    char32_t punto = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) punto = (punto << 6) | (static_cast<std::uint8_t>(texto[i + k]) & 0x3F);
    return {punto, n};
}

bool es_espacio_unicode(char32_t p) {
    return (p >= 0x09 && p <= 0x0D) || p == 0x20 || p == 0x85 || p == 0xA0 || p == 0x1680 ||
           (p >= 0x2000 && p <= 0x200A) || p == 0x2028 || p == 0x2029 || p == 0x202F || p == 0x205F || p == 0x3000;
}

std::string_view recortar_espacios_unicode(std::string_view texto) {
    std::size_t inicio = texto.size(), fin = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = punto_utf8(texto, i);
        if (!es_espacio_unicode(c.punto)) {
            inicio = std::min(inicio, i);
            fin = i + c.bytes;
        }
        i += c.bytes;
    }
    return inicio < fin ? texto.substr(inicio, fin - inicio) : std::string_view();
}

std::string_view recortar_espacios_ascii(std::string_view texto) {
    constexpr std::string_view blancos = " \t\n\r\f\v";
    const auto desde = texto.find_first_not_of(blancos);
    if (desde == std::string_view::npos) return {};
    return texto.substr(desde, texto.find_last_not_of(blancos) - desde + 1);
}

std::string_view primeros_caracteres(std::string_view texto, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t vistos = 0; i < texto.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(texto[i]);
        if ((byte & 0xC0) == 0x80) continue;
        if (vistos++ == n) break;
    }
    return texto.substr(0, i);
}

std::string_view ultimos_caracteres(std::string_view texto, std::size_t n) {
    std::size_t inicio = texto.size();
    for (std::size_t contados = 0; inicio > 0 && contados < n;) {
        --inicio;
        if ((static_cast<std::uint8_t>(texto[inicio]) & 0xC0) != 0x80) ++contados;
    }
    return texto.substr(inicio);
}

std::string utf8_con_reemplazo(std::string_view bytes) {
    std::string salida;
    salida.reserve(bytes.size());
    anadir_utf8_con_reemplazo(salida, bytes);
    return salida;
}

}  // namespace tkvl

// JSON values whose objects keep their keys in insertion order.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl {

using Json = nlohmann::ordered_json;

// Two-space indentation, one entry per line, no final line break; invalid UTF-8 in
// strings is replaced rather than thrown.
inline std::string imprimir_json(const Json& valor) {
    return valor.dump(2, ' ', false, Json::error_handler_t::replace);
}

inline std::string json_compacto(const Json& valor) {
    return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A member of an object, or null when the value is no object or lacks the key.
inline const Json& miembro(const Json& objeto, std::string_view clave) {
    static const Json nulo;
    if (!objeto.is_object()) return nulo;
    const auto it = objeto.find(clave);
    return it == objeto.end() ? nulo : *it;
}

// Deepest nesting of arrays and objects read from outside. The web API's records need a
// few levels; copying, printing and comparing a value recurse once per level, so a
// deeper text would let an outside party run a worker's stack out.
inline constexpr int profundidad_maxima_json = 64;

// Whether the brackets outside strings nest no deeper than the limit. Only a quick
// count: the parser still decides whether the text is JSON.
inline bool profundidad_admitida(std::string_view texto) {
    int profundidad = 0;
    bool en_texto = false;
    bool escapado = false;
    for (const char c : texto) {
        if (en_texto) {
            if (escapado) escapado = false;
            else if (c == '\\') escapado = true;
            else if (c == '"') en_texto = false;
        } else if (c == '"') {
            en_texto = true;
        } else if (c == '[' || c == '{') {
            if (++profundidad > profundidad_maxima_json) return false;
        } else if (c == ']' || c == '}') {
            --profundidad;
        }
    }
    return true;
}

namespace detalle {
inline std::optional<unsigned> hex4(std::string_view texto, std::size_t desde) {
    if (desde + 4 > texto.size()) return std::nullopt;
    unsigned valor = 0;
    for (std::size_t i = desde; i < desde + 4; ++i) {
        const char c = texto[i];
        const int cifra = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (cifra < 0) return std::nullopt;
        valor = valor * 16 + static_cast<unsigned>(cifra);
    }
    return valor;
}
}  // namespace detalle

// The text with every \u escape of a lone surrogate (as JavaScript's JSON.stringify writes
// for a string cut inside a pair) turned into \ufffd; none when there is none. UTF-8 has
// no form for a lone surrogate, and refusing the whole text would lose the rest of it.
inline std::optional<std::string> sustitutos_sueltos_reemplazados(std::string_view texto) {
    std::optional<std::string> salida;
    std::size_t copiado = 0;
    bool en_texto = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '"') en_texto = !en_texto;
        if (!en_texto || c != '\\') continue;
        if (i + 1 < texto.size() && texto[i + 1] == 'u') {
            const auto alto = detalle::hex4(texto, i + 2);
            if (alto && *alto >= 0xD800 && *alto <= 0xDFFF) {
                const bool par = *alto <= 0xDBFF && i + 7 < texto.size() && texto[i + 6] == '\\' && texto[i + 7] == 'u' &&
                                 detalle::hex4(texto, i + 8).value_or(0) >= 0xDC00 &&
                                 detalle::hex4(texto, i + 8).value_or(0) <= 0xDFFF;
                if (par) {
                    i += 11;
                    continue;
                }
                if (!salida) salida.emplace();
                salida->append(texto.substr(copiado, i - copiado)).append("\\ufffd");
                copiado = i + 6;
                i += 5;
                continue;
            }
        }
        ++i;  // the escaped character
    }
    if (salida) salida->append(texto.substr(std::min(copiado, texto.size())));
    return salida;
}

// One JSON value (only white space around it) nested no deeper than the limit, or none.
// Lone surrogates read as U+FFFD.
inline std::optional<Json> leer_json(std::string_view texto) {
    if (!profundidad_admitida(texto)) return std::nullopt;
    const auto reparado = sustitutos_sueltos_reemplazados(texto);
    if (reparado) texto = *reparado;
    Json valor = Json::parse(texto.begin(), texto.end(), nullptr, false);
    if (valor.is_discarded()) return std::nullopt;
    return valor;
}

}  // namespace tkvl

// JSON values whose objects keep their keys in insertion order.
#pragma once

#include <nlohmann/json.hpp>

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

// One JSON value (only white space around it) nested no deeper than the limit, or none.
inline std::optional<Json> leer_json(std::string_view texto) {
    if (!profundidad_admitida(texto)) return std::nullopt;
    Json valor = Json::parse(texto.begin(), texto.end(), nullptr, false);
    if (valor.is_discarded()) return std::nullopt;
    return valor;
}

}  // namespace tkvl

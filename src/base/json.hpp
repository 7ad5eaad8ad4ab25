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

// A member of an object, or null when the value is no object or lacks the key.
inline const Json& miembro(const Json& objeto, std::string_view clave) {
    static const Json nulo;
    if (!objeto.is_object()) return nulo;
    const auto it = objeto.find(clave);
    return it == objeto.end() ? nulo : *it;
}

// One JSON value (only white space around it), or none.
inline std::optional<Json> leer_json(std::string_view texto) {
    Json valor = Json::parse(texto.begin(), texto.end(), nullptr, false);
    if (valor.is_discarded()) return std::nullopt;
    return valor;
}

}  // namespace tkvl

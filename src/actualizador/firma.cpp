#include "actualizador/firma.hpp"

#include "base/incrustado.hpp"
#include "base/json.hpp"

namespace tkvl {

std::vector<std::string> claves_firma() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/claves-firma.json");
    const auto documento = leer_json(archivo ? archivo->datos : std::string_view());
    std::vector<std::string> claves;
    if (!documento || !documento->is_object() || !documento->contains("claves")) return claves;
    const Json& lista = (*documento)["claves"];
    if (!lista.is_array()) return claves;
    for (const auto& clave : lista)
        if (clave.is_string()) claves.push_back(clave.get<std::string>());
    return claves;
}

}  // namespace tkvl

// The update record that the page shows and the event `actualizacion` carries.
#pragma once

#include "base/json.hpp"

#include <initializer_list>
#include <string_view>

namespace tkvl {

// An object with `estado` and, once reported, `version` and `porcentaje`.
using EstadoActualizacion = Json;

// {"estado": "buscando"} in an installed copy, {"estado": "manual"} in a portable one.
EstadoActualizacion estado_inicial_actualizacion();

// Merges the changes' keys into the record (existing keys keep their place, new ones
// go last, none is removed) and pushes the whole record to the main window. A value
// that is not an object changes nothing; the record is pushed all the same.
void emitir_actualizacion(Json cambios);

// Whether the record's `estado` is a string equal to one of the texts.
bool estado_actualizacion(std::initializer_list<std::string_view> estados);

// A copy of the whole record, taken under its lock.
EstadoActualizacion clonar_actualizacion();

}  // namespace tkvl

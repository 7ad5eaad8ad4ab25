/*
 * Keeps one process-wide update record behind a mutex. Changes are merged into it and the merged
 * record is then sent to the main window, while readers either test its state under the lock or
 * take a copy.
 */
#include "compartido/actualizacion.hpp"

#include "nucleo/comun.hpp"

#include <mutex>
#include <string>

namespace tkvl {
namespace {

struct RegistroActualizacion {
    std::mutex cerrojo;
    EstadoActualizacion registro = estado_inicial_actualizacion();
};

// Never destroyed: tasks on the pools may still use it while the process exits.
RegistroActualizacion& registro_actualizacion() {
    static RegistroActualizacion& registro = *new RegistroActualizacion;
    return registro;
}

}  // namespace

EstadoActualizacion estado_inicial_actualizacion() {
    return Json{{"estado", instalado() ? "buscando" : "manual"}};
}

void emitir_actualizacion(Json cambios) {
    auto& slot = registro_actualizacion();
    Json copia;
    {
        // One lock spans the merge and the copy, so the copy can't mix in another thread's
        // half-applied change. The lock ends with this block, before the event is emitted.
        std::lock_guard bloqueo(slot.cerrojo);
        if (cambios.is_object())
            for (auto& [clave, valor] : cambios.items()) slot.registro[clave] = std::move(valor);
        copia = slot.registro;
    }
    emitir_a_principal("actualizacion", std::move(copia));
}

bool estado_actualizacion(std::initializer_list<std::string_view> estados) {
    auto& slot = registro_actualizacion();
    std::lock_guard bloqueo(slot.cerrojo);
    const auto it = slot.registro.find("estado");
    // Checked first because get_ref throws on a value that is not a string.
    if (it == slot.registro.end() || !it->is_string()) return false;
    const auto& estado = it->get_ref<const std::string&>();
    for (const auto candidato : estados)
        if (estado == candidato) return true;
    return false;
}

EstadoActualizacion clonar_actualizacion() {
    auto& slot = registro_actualizacion();
    std::lock_guard bloqueo(slot.cerrojo);
    return slot.registro;
}

}  // namespace tkvl

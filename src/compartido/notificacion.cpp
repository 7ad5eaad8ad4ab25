#include "compartido/notificacion.hpp"

#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"

#include <utility>

namespace tkvl {

void avisar(std::string titulo, std::string cuerpo) {
    app().en_hilo_principal(
        [titulo = std::move(titulo), cuerpo = std::move(cuerpo)]() mutable { notificar(std::move(titulo), std::move(cuerpo)); });
}

void avisar_actualizado(std::string cuerpo) {
    if (ajuste_bool("avisos")) avisar("Launcher actualizado", std::move(cuerpo));
}

void notificar(std::string titulo, std::string cuerpo) {
    if (const auto hecho = app().notificar(std::move(titulo), std::move(cuerpo), al_activar_aviso); !hecho)
        escribir_log("aviso de Windows: " + hecho.fallo());
}

void al_activar_aviso() { mostrar_ventana(); }

}  // namespace tkvl

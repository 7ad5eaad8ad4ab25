#include "comunidad/avisos.hpp"

#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"

namespace tkvl {

// The notice rules come later; until then a refresh raises no notice.
void revisar_avisos(const std::optional<CacheWeb>&, const CacheWeb&) {}

void avisar(std::string titulo, std::string cuerpo) {
    app().en_hilo_principal(
        [titulo = std::move(titulo), cuerpo = std::move(cuerpo)]() mutable { notificar(std::move(titulo), std::move(cuerpo)); });
}

void avisar_actualizado(std::string cuerpo) {
    if (ajuste_bool("avisos")) avisar("Launcher actualizado", std::move(cuerpo));
}

void notificar(std::string titulo, std::string cuerpo) {
    if (const auto fallo = app().notificar(std::move(titulo), std::move(cuerpo), al_activar_aviso))
        escribir_log("aviso de Windows: " + *fallo);
}

void al_activar_aviso() { mostrar_ventana(); }

}  // namespace tkvl

#include "actualizador/instalador.hpp"

#include "actualizador/estado.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/procesos.hpp"

namespace tkvl {

bool lanzar_instalador(bool reiniciar) {
    // Out of the slot first: each prepared installer starts at most once.
    auto pendiente = tomar_instalador();
    if (!pendiente) return false;

    plataforma::OrdenProceso orden;
    orden.programa = pendiente->ruta;
    orden.argumentos = {"/S", "--updated"};
    if (reiniciar) orden.argumentos.emplace_back("--force-run");
    orden.separado = true;
    // Started from the held file, so that what runs is what was verified.
    orden.abierto = &pendiente->archivo;
    const auto resultado = plataforma::ejecutar(orden);
    pendiente->archivo.cerrar();

    if (!resultado) {
        escribir_log("no se ha podido lanzar el instalador de la " + pendiente->version + ": " + resultado.fallo());
        return false;
    }
    std::string argumentos;
    for (const auto& argumento : orden.argumentos) argumentos += (argumentos.empty() ? "" : " ") + argumento;
    escribir_log("instalando la " + pendiente->version + " (" + argumentos + ")");
    return true;
}

}  // namespace tkvl

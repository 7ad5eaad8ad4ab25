#include "comunidad/tareas.hpp"

#include "actualizador/estado.hpp"
#include "base/tareas.hpp"
#include "comunidad/datos.hpp"
#include "nucleo/comun.hpp"

#include <filesystem>
#include <system_error>

namespace tkvl {

asio::awaitable<void> tarea_inicio() {
    co_await refrescar_usuario();
    if (!instalado()) co_return;
    std::error_code ignorado;
    std::filesystem::remove_all(carpeta_actualizacion(), ignorado);
    iniciar_actualizacion();
    lanzar_tarea(bucle_actualizacion());
}

// The other background refresh tasks are not built yet; each ends at once.
asio::awaitable<void> tarea_datos_periodica() { co_return; }
asio::awaitable<void> tarea_primeras_cargas(int) { co_return; }
asio::awaitable<void> tarea_cuenta_periodica() { co_return; }

}  // namespace tkvl

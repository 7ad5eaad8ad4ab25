/*
 * Coroutines that refresh account and community data in the background and push the result to the
 * page. Waits use a steady_timer on the coroutine's own executor, so a pending delay holds no
 * thread.
 */
#include "aplicacion/tareas.hpp"

#include "actualizador/estado.hpp"
#include "base/tareas.hpp"
#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "comunidad/datos.hpp"
#include "nucleo/comun.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <filesystem>
#include <system_error>

namespace tkvl {
namespace {

void empujar_datos() { emitir_a_principal("datos", componer_datos()); }

asio::awaitable<void> esperar(std::chrono::steady_clock::duration tiempo) {
    asio::steady_timer temporizador(co_await asio::this_coro::executor, tiempo);
    co_await temporizador.async_wait(asio::use_awaitable);
}

}  // namespace

asio::awaitable<void> tarea_inicio() {
    co_await refrescar_usuario();
    if (!instalado()) co_return;
    std::error_code ignorado;
    // Removal comes before the update check starts, so it cannot delete what that check may store.
    // The error code overload keeps a missing or locked folder from ending the task.
    std::filesystem::remove_all(carpeta_actualizacion(), ignorado);
    iniciar_actualizacion();
    lanzar_tarea(bucle_actualizacion());
}

asio::awaitable<void> tarea_datos_periodica(PlazosTareas plazos) {
    asio::steady_timer temporizador(co_await asio::this_coro::executor);
    // Deadlines on a grid from the start: a late tick is due already and runs at once.
    auto siguiente = std::chrono::steady_clock::now();
    for (;;) {
        temporizador.expires_at(siguiente);
        co_await temporizador.async_wait(asio::use_awaitable);
        // Counted from the previous deadline, not from now. With a 30 s period and a first refresh
        // lasting 70 s, the ticks for 30 and 60 run back to back and the next one waits for 90.
        siguiente += plazos.periodo_datos;
        co_await refrescar_datos();
        empujar_datos();
    }
}

asio::awaitable<void> tarea_primeras_cargas(int segundos, PlazosTareas plazos) {
    co_await esperar(segundos * plazos.segundo);
    // A launcher record or news list missing alone does not count.
    if (const auto cache = clonar_cache_web(); cache && !cache->estado.is_null()) co_return;
    co_await refrescar_datos();
    empujar_datos();
}

asio::awaitable<void> tarea_cuenta_periodica(PlazosTareas plazos) {
    for (;;) {
        // The wait comes first because tarea_inicio already does the first account refresh.
        co_await esperar(plazos.espera_cuenta);
        co_await refrescar_usuario();
        empujar_datos();
    }
}

}  // namespace tkvl

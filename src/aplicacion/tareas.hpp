// The background refresh tasks the setup step starts once, each detached on the
// worker pool.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>

namespace tkvl {

// The tasks' periods. Tests shorten them; the product keeps these values.
struct PlazosTareas {
    // The grid of the community data refresh; its first tick is due at once.
    std::chrono::milliseconds periodo_datos{30'000};
    // The wait before each player refresh, counted from the previous push.
    std::chrono::milliseconds espera_cuenta{300'000};
    // One second of the start-up loads' delays.
    std::chrono::milliseconds segundo{1'000};
};

// Reads the player's record once; an installed copy then clears the update folder,
// starts the update check and the hourly re-check. Pushes nothing.
asio::awaitable<void> tarea_inicio();
// Refreshes the community data on a fixed grid and pushes `datos` after each refresh;
// a tick that fell due during a refresh is taken as soon as it ends.
asio::awaitable<void> tarea_datos_periodica(PlazosTareas plazos = {});
// After the delay, refreshes and pushes only while the server state is missing.
asio::awaitable<void> tarea_primeras_cargas(int segundos, PlazosTareas plazos = {});
// Refreshes the player's record and pushes `datos`, for ever.
asio::awaitable<void> tarea_cuenta_periodica(PlazosTareas plazos = {});

}  // namespace tkvl

// The community data: refreshing it from the web API, and the combined record that the
// page shows.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <utility>

namespace tkvl {

// Keys in this order: version, launcher, estado, novedades, t (absent before the first
// refresh), conexion, fivem, carpetaFivem, ajustes, actualizacion, cuenta, portable.
using RegistroDatos = Json;

// One full refresh of the launcher record, the server state and the news; the notices
// and the action of `al_refrescar_datos` run once the new record is stored.
asio::awaitable<void> refrescar_datos();

// What runs after every refresh (the tray's rebuild, handed in by the setup step, which
// sits above this module). Null: nothing.
void al_refrescar_datos(void (*accion)());

// Never waits on the network; reads the settings file and looks for FiveM on disk.
RegistroDatos componer_datos();

// The server state a refresh uses: a reply that is not null is stored as the last one
// with `ahora` and used; otherwise the last one while it is less than 600,000 ms old,
// else null. Called under the data-state lock.
Json estado_servidor(Json respuesta, std::optional<std::pair<Json, std::int64_t>>& ultimo, std::int64_t ahora);

}  // namespace tkvl

// The background refresh tasks the setup step starts once.
#pragma once

#include <asio/awaitable.hpp>

namespace tkvl {

asio::awaitable<void> tarea_inicio();
asio::awaitable<void> tarea_datos_periodica();
asio::awaitable<void> tarea_primeras_cargas(int segundos);
asio::awaitable<void> tarea_cuenta_periodica();

}  // namespace tkvl

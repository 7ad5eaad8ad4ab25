#include "comunidad/tareas.hpp"

namespace tkvl {

// The background refresh tasks are not built yet; each ends at once.
asio::awaitable<void> tarea_inicio() { co_return; }
asio::awaitable<void> tarea_datos_periodica() { co_return; }
asio::awaitable<void> tarea_primeras_cargas(int) { co_return; }
asio::awaitable<void> tarea_cuenta_periodica() { co_return; }

}  // namespace tkvl

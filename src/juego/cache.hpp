// Clearing FiveM's caches: the body of the page's command `fivem_limpiar`.
#pragma once

#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>

#include <memory>

namespace tkvl {

// Answers the call once the caches have been cleared, or why not.
asio::awaitable<void> fivem_limpiar(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

}  // namespace tkvl

// FiveM's mods and plugins check and its folders: the page's commands `fivem_mods`
// and `fivem_carpeta`.
#pragma once

#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>

#include <memory>

namespace tkvl {

// Answers the call once the folders have been checked.
asio::awaitable<void> fivem_mods(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

// Inline: reads the argument `cual` itself and answers at once.
void fivem_carpeta(const plataforma::LlamadaComando& llamada);

}  // namespace tkvl

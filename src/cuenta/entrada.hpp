// The Discord sign-in: the body of the page's command `cuenta_entrar`.
#pragma once

#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>

#include <memory>

namespace tkvl {

// Answers the call once the sign-in has ended.
asio::awaitable<void> cuenta_entrar(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

}  // namespace tkvl

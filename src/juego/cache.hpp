// Clearing FiveM's caches: the body of the page's command `fivem_limpiar`.
#pragma once

#include "base/json.hpp"
#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tkvl {

struct ResultadoLimpieza {
    std::uint64_t liberados = 0;  // bytes of the folders that went
    std::uint32_t fallos = 0;     // folders that stayed in place
};

// The two steps of the clearing that touch the world, so that tests can make a folder
// resist (even for root) and see the waits without spending them.
struct PasosLimpieza {
    std::function<bool(const std::filesystem::path&)> quitar;  // removes the whole tree
    std::function<void(std::chrono::milliseconds)> dormir;
};
PasosLimpieza pasos_limpieza_reales();

// Blocking: removes data/cache, data/server-cache and data/server-cache-priv of the
// FiveM application folder, links as links (never followed).
ResultadoLimpieza limpiar_cache_fivem(std::filesystem::path carpeta,
                                      const PasosLimpieza& pasos = pasos_limpieza_reales());

// The command's whole reply: the checks, the clearing on the blocking pool, the wording.
asio::awaitable<Json> limpiar_fivem(PasosLimpieza pasos = pasos_limpieza_reales());

// Answers the call once the caches have been cleared, or why not.
asio::awaitable<void> fivem_limpiar(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

}  // namespace tkvl

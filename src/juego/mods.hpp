// FiveM's mods and plugins check and its folders: the page's commands `fivem_mods`
// and `fivem_carpeta`.
#pragma once

#include "base/json.hpp"
#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>
#include <re2/re2.h>

#include <memory>
#include <string>
#include <string_view>

namespace tkvl {

// Graphics mods, matched from the start of an entry's name; compiled once.
const RE2& regex_mods_visuales();

// The text after the last dot, lower-cased, with the dot; empty without one (a name
// whose only dot leads has none).
std::string extension_de(std::string_view nombre);

// Blocking: the whole reply of `fivem_mods`, its refusal included. `archivos` holds at
// most the first 500 entries; `total` counts every entry and `revisar` those of kind
// "riesgo" or "aviso", listed or not.
Json revisar_mods();

// Answers the call once the folders have been checked.
asio::awaitable<void> fivem_mods(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

// Inline: reads the argument `cual` itself and answers at once with a bare boolean.
void fivem_carpeta(const plataforma::LlamadaComando& llamada);

}  // namespace tkvl

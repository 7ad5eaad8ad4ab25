// The Discord sign-in: the body of the page's command `cuenta_entrar`, with the
// one-shot listener on 127.0.0.1 that the browser comes back to.
#pragma once

#include "base/url.hpp"
#include "plataforma/comando.hpp"

#include <asio/awaitable.hpp>
#include <re2/re2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl {

// Answers {ok, error (on failure), cuenta} once the sign-in has ended. A newer sign-in
// ends the one that waits with "Cancelado".
asio::awaitable<void> cuenta_entrar(std::shared_ptr<plataforma::CanalRespuesta> respuesta);

// The decoded value of the first `clave` in the URL's query, read as a form.
std::optional<std::string> valor_consulta(const Url& url, std::string_view clave);

// 32 to 128 lower-case hexadecimal digits: the only codes that are exchanged.
const RE2& patron_hex();

// The small page the browser shows at the end.
std::string pagina_resultado(std::string_view titulo, std::string_view texto, bool exito);

// POST /api/launcher/canjear {codigo}: the session token, or none.
asio::awaitable<std::optional<std::string>> canjear_codigo(std::string codigo);

// What one request to the listener asks for.
struct PeticionVuelta {
    enum class Tipo { ilegible, otra_ruta, vuelta };
    Tipo tipo = Tipo::ilegible;
    std::optional<std::string> estado, sesion, codigo;
};
// Reads the bytes received on a connection (the request head, possibly cut short).
PeticionVuelta leer_peticion_vuelta(std::string_view bytes);

// Tests shorten the whole wait (300 s) and the reading of one request (10 s).
void fijar_limites_entrada(std::chrono::milliseconds espera, std::chrono::milliseconds lectura);

}  // namespace tkvl

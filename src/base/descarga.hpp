// Streaming downloads: the body goes piece by piece to a receiver and is never kept
// whole in memory. Blocking, like the client: callers run it on the blocking pool.
#pragma once

#include "base/http.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace tkvl {

struct ReceptorDescarga {
    // Once, with the final response's status, before its first piece (or at the end
    // of an empty body). Returning false stops the transfer.
    std::function<bool(long estado)> al_empezar;
    // Each piece of the body in order; returning false stops the transfer.
    std::function<bool(std::string_view trozo)> al_recibir;
};

struct ResultadoDescarga {
    enum class Fin {
        completa,  // the whole body was handed over
        detenida,  // the receiver said stop
        parada,    // nothing arrived for longer than the wait allowed
        fallo,     // transport failure: `error` says which
    };
    Fin fin = Fin::fallo;
    std::string error;
};

// Sends the GET of `peticion` (its URL, headers and cancel flag; its total limit and
// body sink are not used). `espera_pieza` bounds every wait for the next bytes, from
// the request on; there is no overall limit.
ResultadoDescarga descargar(const ClienteHttp& cliente, const PeticionHttp& peticion, const ReceptorDescarga& receptor,
                            std::chrono::milliseconds espera_pieza);

// The same on the blocking pool; a cancelled caller aborts the transfer.
asio::awaitable<ResultadoDescarga> descargar_en_bloqueo(const ClienteHttp& cliente, PeticionHttp peticion,
                                                        ReceptorDescarga receptor,
                                                        std::chrono::milliseconds espera_pieza);

}  // namespace tkvl

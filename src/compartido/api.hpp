// The community web API client and the process-wide data state.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tkvl {

// One exchange's outcome: none is the transport failure; otherwise the status and the
// body, null when it could not be read or is not JSON.
struct RespuestaApi {
    std::uint16_t estado = 0;
    Json cuerpo;
};

// Runs on the worker pool; abandoning the task cancels the transfer.
asio::awaitable<std::optional<RespuestaApi>> pedir_api(bool post, std::string ruta, std::optional<std::string> token,
                                                       std::optional<Json> cuerpo, std::chrono::milliseconds limite);

// A public read: the body on status 200, else null.
asio::awaitable<Json> pedir_parte(std::string ruta);

struct CacheWeb {
    Json launcher;
    Json estado;
    Json novedades;
    std::int64_t t = 0;
};

struct EstadoDatos {
    std::optional<std::string> conexion;
    std::optional<CacheWeb> cache;
    std::optional<std::pair<Json, std::int64_t>> ultimo_estado;
    std::optional<Json> cuenta;
    std::set<std::string> enlaces;
    // Counts every change of the stored session (sign-in, sign-out, a refused token).
    std::uint64_t generacion_sesion = 0;
};

// Holds the one data-state lock for as long as it lives; never keep it across a wait.
class EstadoBloqueado {
public:
    EstadoDatos* operator->() { return &estado_; }
    EstadoDatos& operator*() { return estado_; }

private:
    friend EstadoBloqueado bloquear_estado_datos();
    EstadoBloqueado(std::unique_lock<std::mutex> cerrojo, EstadoDatos& estado)
        : cerrojo_(std::move(cerrojo)), estado_(estado) {}
    std::unique_lock<std::mutex> cerrojo_;
    EstadoDatos& estado_;
};

EstadoBloqueado bloquear_estado_datos();

bool direccion_valida(std::string_view texto);

std::optional<CacheWeb> clonar_cache_web();
std::optional<std::string> clonar_conexion();

}  // namespace tkvl

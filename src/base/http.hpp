// A small HTTP client over libcurl. Blocking: callers run it on the blocking pool.
#pragma once

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tkvl {

// The most a reply body kept in memory may hold once decoded; the web API's records are
// a few KiB. A longer body ends the transfer as a failure.
inline constexpr std::size_t maximo_cuerpo_http = 2 * 1024 * 1024;

struct PeticionHttp {
    std::string metodo = "GET";
    std::string url;
    std::vector<std::string> cabeceras;  // "Nombre: valor"
    std::optional<std::string> cuerpo;   // sent as is; POST without body sends none
    std::chrono::milliseconds limite{0}; // total time-out; 0 = none
    // When set, the body is handed over in pieces instead of being kept (and is not
    // bounded here: the receiver bounds it); returning false aborts the transfer.
    std::function<bool(std::string_view trozo)> destino;
    // Checked while the transfer runs; true aborts it.
    const std::atomic<bool>* cancelado = nullptr;
};

struct RespuestaHttp {
    long estado = 0;
    std::string cuerpo;
};

// A response, or the transport failure's description.
struct ResultadoHttp {
    std::optional<RespuestaHttp> respuesta;
    std::string error;
    // On a failure after the response head arrived (a time-out or a lost connection
    // while the body was read): that head's status.
    std::optional<long> estado_sin_cuerpo;
    explicit operator bool() const { return respuesta.has_value(); }
};

class ClienteHttp {
public:
    // The launcher's client; none when libcurl cannot be set up with these settings.
    static std::optional<ClienteHttp> crear(std::string agente, std::chrono::milliseconds conexion);
    // libcurl's defaults only.
    static ClienteHttp por_defecto();

    ResultadoHttp enviar(const PeticionHttp& peticion) const;
    const std::string& agente() const { return agente_; }
    std::chrono::milliseconds limite_conexion() const { return conexion_; }

private:
    ClienteHttp(std::string agente, std::chrono::milliseconds conexion)
        : agente_(std::move(agente)), conexion_(conexion) {}
    std::string agente_;
    std::chrono::milliseconds conexion_;
};

// Sends on the blocking pool. When the awaiting task is cancelled, the transfer is
// aborted and the caller resumes with its failure.
asio::awaitable<ResultadoHttp> enviar_en_bloqueo(const ClienteHttp& cliente, PeticionHttp peticion);

}  // namespace tkvl

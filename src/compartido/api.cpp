/*
 * Sends requests to the web API as coroutines and owns the data state shared across the process. A
 * request is built in full, handed to the blocking HTTP client and turned into a status with a
 * JSON body. The shared state is reached through a handle that carries its lock, and the clone
 * functions copy single fields through such a handle.
 */
#include "compartido/api.hpp"

#include "base/http.hpp"
#include "nucleo/comun.hpp"

#include <re2/re2.h>

namespace tkvl {
namespace {

// The game platform's join-link host.
constexpr std::string_view host_enlace_union = "cfx.re";

constexpr std::chrono::seconds limite_parte{8};

// Never destroyed, like the data state.
const RE2& patron_direccion() {
    // Latin-1 so that case folding stays within ASCII letters (UTF-8 mode would let
    // "k" match the Kelvin sign).
    static const RE2& patron = *[] {
        RE2::Options opciones;
        opciones.set_case_sensitive(false);
        opciones.set_encoding(RE2::Options::EncodingLatin1);
        opciones.set_log_errors(false);
        // QuoteMeta makes the host's dot literal. "play.example:30120" fits the first form;
        // "play.example:7" fits neither, as a port needs two to five digits.
        return new RE2("[a-z0-9.\\-]+:[0-9]{2,5}|" + RE2::QuoteMeta(host_enlace_union) + "/join/[a-z0-9]+", opciones);
    }();
    return patron;
}

struct Estado {
    Estado() {
        // An empty configured value leaves `conexion` without a value, so readers meet one form of
        // "not set".
        if (auto conexion = config_texto("conexion"); conexion && !conexion->empty()) datos.conexion = std::move(*conexion);
    }
    std::mutex cerrojo;
    EstadoDatos datos;
};

// Never destroyed: tasks on the pools may still take the lock while the process exits.
Estado& estado_global() {
    static Estado& estado = *new Estado;
    return estado;
}

}  // namespace

asio::awaitable<std::optional<RespuestaApi>> pedir_api(bool post, std::string ruta, std::optional<std::string> token,
                                                       std::optional<Json> cuerpo, std::chrono::milliseconds limite) {
    PeticionHttp peticion;
    peticion.metodo = post ? "POST" : "GET";
    peticion.url = base_api() + ruta;
    peticion.limite = limite;
    if (token) peticion.cabeceras.push_back("Authorization: Bearer " + *token);
    if (cuerpo) {
        peticion.cabeceras.emplace_back("Content-Type: application/json");
        peticion.cuerpo = json_compacto(*cuerpo);
    }
    // Both are already copied into the request, so the coroutine frame need not keep them during
    // the transfer.
    token.reset();
    cuerpo.reset();

    const ResultadoHttp resultado = co_await enviar_en_bloqueo(cliente_http(), std::move(peticion));
    if (!resultado) {
        // A status that arrived without a usable body is still an answer: the caller gets it with
        // a null body. Only a failure with no status gives none.
        if (!resultado.estado_sin_cuerpo) co_return std::nullopt;
        co_return RespuestaApi{static_cast<std::uint16_t>(*resultado.estado_sin_cuerpo), Json()};
    }
    const auto& respuesta = *resultado.respuesta;
    co_return RespuestaApi{static_cast<std::uint16_t>(respuesta.estado), leer_json(respuesta.cuerpo).value_or(Json())};
}

asio::awaitable<Json> pedir_parte(std::string ruta) {
    auto respuesta = co_await pedir_api(false, std::move(ruta), std::nullopt, std::nullopt, limite_parte);
    if (!respuesta || respuesta->estado != 200) co_return Json();
    co_return std::move(respuesta->cuerpo);
}

EstadoBloqueado bloquear_estado_datos() {
    auto& estado = estado_global();
    // The handle takes over the lock and releases it when destroyed. The mutex is not recursive,
    // so a thread must drop its handle before it calls this or a clone function again.
    return EstadoBloqueado(std::unique_lock(estado.cerrojo), estado.datos);
}

bool direccion_valida(std::string_view texto) {
    return RE2::FullMatch(re2::StringPiece(texto.data(), texto.size()), patron_direccion());
}

// The temporary handle lives until the end of the full expression, so the copy is made under the
// lock.
std::optional<CacheWeb> clonar_cache_web() { return bloquear_estado_datos()->cache; }

std::optional<std::string> clonar_conexion() { return bloquear_estado_datos()->conexion; }

}  // namespace tkvl

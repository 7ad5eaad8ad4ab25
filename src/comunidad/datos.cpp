#include "comunidad/datos.hpp"

#include "base/texto.hpp"
#include "compartido/actualizacion.hpp"
#include "compartido/api.hpp"
#include "compartido/fivem.hpp"
#include "comunidad/avisos.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"

#include <asio/experimental/awaitable_operators.hpp>

#include <atomic>
#include <chrono>
#include <set>
#include <string>

namespace tkvl {
namespace {

constexpr std::int64_t vida_estado_ms = 600'000;

std::atomic<void (*)()> tras_refresco{nullptr};

// The download page, the chat invitation and every event's link, as published.
std::set<std::string> enlaces_publicados(const Json& launcher) {
    std::set<std::string> enlaces;
    const auto anadir = [&](const Json& candidato) {
        if (candidato.is_string() && es_verdadero(candidato)) enlaces.insert(candidato.get<std::string>());
    };
    anadir(miembro(launcher, "descarga"));
    anadir(miembro(launcher, "discord"));
    if (const auto& eventos = miembro(launcher, "eventos"); eventos.is_array())
        for (const auto& evento : eventos) anadir(miembro(evento, "enlace"));
    return enlaces;
}

}  // namespace

Json estado_servidor(Json respuesta, std::optional<std::pair<Json, std::int64_t>>& ultimo, std::int64_t ahora) {
    if (!respuesta.is_null()) {
        ultimo = std::pair(respuesta, ahora);
        return respuesta;
    }
    if (ultimo && ahora - ultimo->second < vida_estado_ms) return ultimo->first;
    return nullptr;
}

asio::awaitable<void> refrescar_datos() {
    using namespace asio::experimental::awaitable_operators;
    auto [launcher, estado, novedades] =
        co_await (pedir_parte("/api/launcher") && pedir_parte("/api/estado") && pedir_parte("/api/novedades"));

    std::optional<CacheWeb> anterior;
    CacheWeb nuevo;
    {
        // Taking the previous record and storing the new one are one step, so that
        // overlapping refreshes each compare against what the other stored.
        auto datos = bloquear_estado_datos();
        if (launcher.is_object()) {
            if (const auto& conexion = miembro(launcher, "conexion");
                conexion.is_string() && direccion_valida(conexion.get_ref<const std::string&>()))
                datos->conexion = conexion.get<std::string>();
            datos->enlaces = enlaces_publicados(launcher);
        }
        anterior = datos->cache;
        const auto ahora = static_cast<std::int64_t>(ahora_ms());
        nuevo.estado = estado_servidor(std::move(estado), datos->ultimo_estado, ahora);
        if (!launcher.is_null()) nuevo.launcher = std::move(launcher);
        else if (anterior) nuevo.launcher = anterior->launcher;
        if (const auto& lista = miembro(novedades, "novedades"); !lista.is_null()) nuevo.novedades = lista;
        else if (anterior) nuevo.novedades = anterior->novedades;
        nuevo.t = ahora;
        datos->cache = nuevo;
    }
    revisar_avisos(anterior, nuevo);
    if (const auto accion = tras_refresco.load()) accion();
}

void al_refrescar_datos(void (*accion)()) { tras_refresco.store(accion); }

RegistroDatos componer_datos() {
    std::optional<CacheWeb> cache;
    std::optional<std::string> conexion;
    std::optional<Json> cuenta;
    {
        auto datos = bloquear_estado_datos();
        cache = datos->cache;
        conexion = datos->conexion;
        cuenta = datos->cuenta;
    }

    Json launcher = cache ? std::move(cache->launcher) : Json();
    if (launcher.is_object()) {
        Json pruebas = miembro(launcher, "conexionPruebas");
        if (!es_verdadero(pruebas)) {
            Json de_cuenta = cuenta ? miembro(*cuenta, "conexionPruebas") : Json();
            pruebas = es_verdadero(de_cuenta) ? std::move(de_cuenta) : Json();
        }
        launcher["conexionPruebas"] = std::move(pruebas);
    }

    RegistroDatos registro = Json::object();
    registro["version"] = version();
    registro["launcher"] = std::move(launcher);
    registro["estado"] = cache ? std::move(cache->estado) : Json();
    registro["novedades"] = cache ? std::move(cache->novedades) : Json();
    if (cache) registro["t"] = cache->t;
    registro["conexion"] = conexion ? Json(std::move(*conexion)) : Json();
    registro["fivem"] = fivem_instalado();
    const auto carpeta = carpeta_fivem();
    registro["carpetaFivem"] = carpeta ? Json(utf8_con_reemplazo(carpeta->string())) : Json();
    registro["ajustes"] = leer_ajustes();
    registro["actualizacion"] = clonar_actualizacion();
    registro["cuenta"] = cuenta ? std::move(*cuenta) : Json();
    registro["portable"] = !instalado();
    return registro;
}

}  // namespace tkvl

#include "compartido/cuenta.hpp"

#include "base/http.hpp"
#include "base/tareas.hpp"
#include "compartido/api.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"

#include <chrono>
#include <cstdint>

namespace tkvl {
namespace {

constexpr std::chrono::seconds limite_salir{10};

asio::awaitable<void> avisar_salida(std::string token) {
    PeticionHttp peticion;
    peticion.metodo = "POST";
    peticion.url = base_api() + "/api/launcher/salir";
    peticion.cabeceras.push_back("Authorization: Bearer " + token);
    peticion.limite = limite_salir;
    // The answer changes nothing for the player, whatever it is.
    (void)co_await enviar_en_bloqueo(cliente_http(), std::move(peticion));
}

}  // namespace

void salir_en_web(std::string token) { lanzar_tarea(avisar_salida(std::move(token))); }

void olvidar_cuenta() { bloquear_estado_datos()->cuenta.reset(); }

std::optional<Json> clonar_cuenta() { return bloquear_estado_datos()->cuenta; }

bool es_tester() {
    auto estado = bloquear_estado_datos();
    if (!estado->cuenta) return false;
    const Json& cuenta = *estado->cuenta;
    if (!cuenta.is_object()) return false;
    const auto area = cuenta.find("area");
    if (area == cuenta.end() || !area->is_object()) return false;
    const auto tester = area->find("tester");
    return tester != area->end() && es_verdadero(*tester);
}

asio::awaitable<Json> refrescar_usuario() {
    // Taken before the file is read: an answer for a session that was cleared or
    // replaced meanwhile belongs to nobody.
    const std::uint64_t generacion = bloquear_estado_datos()->generacion_sesion;
    auto token = leer_sesion();
    if (!token) {
        olvidar_cuenta();
        co_return nullptr;
    }
    auto respuesta = co_await pedir_api(false, "/api/launcher/yo", std::move(token), std::nullopt, std::chrono::seconds(8));
    if (respuesta && respuesta->estado == 200) {
        if (es_verdadero(miembro(respuesta->cuerpo, "usuario"))) {
            auto estado = bloquear_estado_datos();
            if (estado->generacion_sesion == generacion) estado->cuenta = std::move(respuesta->cuerpo);
        }
    } else if (respuesta && respuesta->estado == 401 && bloquear_estado_datos()->generacion_sesion == generacion) {
        guardar_sesion(std::nullopt);
        olvidar_cuenta();
    }

    auto cuenta = clonar_cuenta();
    // A player who is no longer a tester loses the test channel and the test server.
    if (cuenta && !es_tester() && ajuste_bool("versionesPrueba"))
        guardar_ajustes(Json{{"versionesPrueba", false}, {"servidorPruebas", false}});
    co_return cuenta ? std::move(*cuenta) : Json();
}

}  // namespace tkvl

#include "compartido/cuenta.hpp"

#include "base/http.hpp"
#include "base/tareas.hpp"
#include "compartido/api.hpp"
#include "nucleo/comun.hpp"

#include <chrono>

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

}  // namespace tkvl

#include "interfaz/comandos.hpp"

#include "actualizador/estado.hpp"
#include "actualizador/instalador.hpp"
#include "aplicacion/bandeja.hpp"
#include "base/tareas.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/sesion.hpp"
#include "comunidad/datos.hpp"
#include "comunidad/enlaces.hpp"
#include "cuenta/entrada.hpp"
#include "cuenta/reporte.hpp"
#include "juego/cache.hpp"
#include "juego/conectar.hpp"
#include "juego/mods.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/configuracion.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/comando.hpp"

#include <asio/experimental/awaitable_operators.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tkvl {
namespace {

using plataforma::CanalRespuesta;
using plataforma::LlamadaComando;
using Canal = std::shared_ptr<CanalRespuesta>;

// The answer to a call that failed in a way no command foresees.
constexpr std::string_view sin_completar = "No se ha podido completar la orden.";

void abrir(const Json& url) {
    if (!url.is_string()) return;
    const auto& texto = url.get_ref<const std::string&>();
    // The page is not told whether the browser came up.
    if (enlace_permitido(texto)) (void)abrir_con_sistema(texto);
}

Ajustes cambiar_ajustes(const Json& pedidos) {
    const Ajustes antes = leer_ajustes();
    Json cambios = pedidos.is_object() ? pedidos : Json::object();
    if (!es_tester()) {
        cambios.erase("versionesPrueba");
        cambios.erase("servidorPruebas");
    }
    // Hiding the developer option always turns developer mode off.
    if (const auto& visible = miembro(cambios, "desarrolladorVisible"); visible.is_boolean() && !visible.get<bool>())
        cambios["modoDesarrollador"] = false;
    auto [despues, guardado] =
        guardar_ajustes_comprobando(cambios, std::span<const std::string_view>(ajustes_permitidos));
    // A record that did not reach the file is not the player's setting: the page is told
    // what is stored, and the autostart entry stays as it is.
    if (!guardado) despues = leer_ajustes();
    if (guardado && miembro(despues, "inicioWindows") != miembro(antes, "inicioWindows"))
        sincronizar_inicio_windows(es_verdadero(miembro(despues, "inicioWindows")));
    if (miembro(despues, "versionesPrueba") != miembro(antes, "versionesPrueba")) iniciar_actualizacion();
    refrescar_bandeja();
    return despues;
}

void ventana(const Json& accion) {
    if (!accion.is_string()) return;
    const auto principal = ventana_principal();
    if (!principal) return;
    const auto& texto = accion.get_ref<const std::string&>();
    if (texto == "cerrar") principal->cerrar();
    else if (texto == "minimizar") principal->minimizar();
    else if (texto == "maximizar") {
        if (principal->maximizada().value_or(false)) principal->restaurar();
        else principal->maximizar();
    }
}

void actualizar() {
    if (estado_actualizacion({"lista"}) && lanzar_instalador(true)) salir_app();
}

Json cuenta_salir() {
    auto token = leer_sesion();
    guardar_sesion(std::nullopt);
    if (token) salir_en_web(std::move(*token));
    olvidar_cuenta();
    guardar_ajustes(Json{{"versionesPrueba", false}, {"servidorPruebas", false}});
    return Json{{"ok", true}};
}

asio::awaitable<void> datos(Canal respuesta) {
    using namespace asio::experimental::awaitable_operators;
    // The player's record is fetched along only while none is held; afterwards it is
    // left to the periodic refresh.
    if (clonar_cuenta()) co_await refrescar_datos();
    else co_await (refrescar_datos() && refrescar_usuario());
    respuesta->responder(componer_datos());
}

asio::awaitable<void> cuenta_refrescar(Canal respuesta) {
    co_await refrescar_usuario();
    auto cuenta = clonar_cuenta();
    respuesta->responder(cuenta ? std::move(*cuenta) : Json());
}

asio::awaitable<void> conectar_servidor(Canal respuesta) { respuesta->responder(co_await conectar()); }

// A command task owns its call to the end: whatever goes wrong inside it, the page
// still gets its one answer.
void lanzar_comando(Canal respuesta, asio::awaitable<void> cuerpo) {
    lanzar_tarea([](Canal canal, asio::awaitable<void> tarea) -> asio::awaitable<void> {
        try {
            co_await std::move(tarea);
        } catch (const std::exception&) {
            canal->rechazar(std::string(sin_completar));
        }
    }(std::move(respuesta), std::move(cuerpo)));
}

using Manejador = void (*)(const Canal& respuesta, LlamadaComando llamada);

// One handler per name of `comandos_pagina`, in its order; the names are repeated here
// only so that the compiler can hold the two lists together.
struct Comando {
    std::string_view nombre;
    Manejador atender;
};

constexpr std::array<Comando, comandos_pagina.size()> comandos{{
    {"abrir",
     [](const Canal& respuesta, LlamadaComando llamada) {
         if (const auto url = leer_argumento(llamada, "url")) {
             abrir(*url);
             respuesta->responder(nullptr);
         }
     }},
    {"actualizar",
     [](const Canal& respuesta, LlamadaComando) {
         actualizar();
         respuesta->responder(nullptr);
     }},
    {"ajustes",
     [](const Canal& respuesta, LlamadaComando llamada) {
         if (const auto cambios = leer_argumento(llamada, "cambios")) respuesta->responder(cambiar_ajustes(*cambios));
     }},
    {"conectar", [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, conectar_servidor(respuesta)); }},
    {"cuenta_entrar", [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, cuenta_entrar(respuesta)); }},
    {"cuenta_refrescar",
     [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, cuenta_refrescar(respuesta)); }},
    {"cuenta_salir", [](const Canal& respuesta, LlamadaComando) { respuesta->responder(cuenta_salir()); }},
    {"datos", [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, datos(respuesta)); }},
    {"fivem_carpeta", [](const Canal&, LlamadaComando llamada) { fivem_carpeta(llamada); }},
    {"fivem_limpiar", [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, fivem_limpiar(respuesta)); }},
    {"fivem_mods", [](const Canal& respuesta, LlamadaComando) { lanzar_comando(respuesta, fivem_mods(respuesta)); }},
    {"reporte",
     [](const Canal& respuesta, LlamadaComando llamada) { lanzar_comando(respuesta, reporte(std::move(llamada))); }},
    {"ventana",
     [](const Canal& respuesta, LlamadaComando llamada) {
         if (const auto accion = leer_argumento(llamada, "accion")) {
             ventana(*accion);
             respuesta->responder(nullptr);
         }
     }},
}};

static_assert(std::ranges::equal(comandos, comandos_pagina, {}, &Comando::nombre),
              "every command of comandos_pagina has its handler, in the same order");
static_assert(std::ranges::is_sorted(comandos_pagina) &&
                  std::ranges::adjacent_find(comandos_pagina) == comandos_pagina.end(),
              "the dispatcher searches the names by halves");

// Exact, case-sensitive match.
Manejador manejador(std::string_view nombre) noexcept {
    const auto encontrado = std::ranges::lower_bound(comandos_pagina, nombre);
    if (encontrado == comandos_pagina.end() || *encontrado != nombre) return nullptr;
    return comandos[static_cast<std::size_t>(encontrado - comandos_pagina.begin())].atender;
}

}  // namespace

bool despachar_comando(plataforma::LlamadaComando llamada) {
    const auto atender = manejador(llamada.nombre);
    if (!atender) return false;
    if (!llamada.respuesta) llamada.respuesta = std::make_shared<CanalRespuesta>(nullptr);
    const Canal respuesta = llamada.respuesta;
    try {
        atender(respuesta, std::move(llamada));
    } catch (const std::exception&) {
        respuesta->rechazar(std::string(sin_completar));
    }
    return true;
}

}  // namespace tkvl

#include "interfaz/comandos.hpp"

#include "actualizador/estado.hpp"
#include "actualizador/instalador.hpp"
#include "aplicacion/bandeja.hpp"
#include "base/tareas.hpp"
#include "comunidad/datos.hpp"
#include "comunidad/enlaces.hpp"
#include "cuenta/cuenta.hpp"
#include "cuenta/entrada.hpp"
#include "cuenta/reporte.hpp"
#include "cuenta/sesion.hpp"
#include "juego/cache.hpp"
#include "juego/conectar.hpp"
#include "juego/mods.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/comando.hpp"

#include <asio/experimental/awaitable_operators.hpp>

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

enum class Comando {
    datos, abrir, ajustes, ventana, reporte, conectar, actualizar, fivem_mods,
    cuenta_salir, cuenta_entrar, fivem_limpiar, fivem_carpeta, cuenta_refrescar,
};

// Exact, case-sensitive match: the length selects the candidates, then the bytes.
std::optional<Comando> identificar(std::string_view nombre) noexcept {
    switch (nombre.size()) {
        case 5:
            if (nombre == "datos") return Comando::datos;
            if (nombre == "abrir") return Comando::abrir;
            break;
        case 7:
            if (nombre == "ajustes") return Comando::ajustes;
            if (nombre == "ventana") return Comando::ventana;
            if (nombre == "reporte") return Comando::reporte;
            break;
        case 8:
            if (nombre == "conectar") return Comando::conectar;
            break;
        case 10:
            if (nombre == "actualizar") return Comando::actualizar;
            if (nombre == "fivem_mods") return Comando::fivem_mods;
            break;
        case 12:
            if (nombre == "cuenta_salir") return Comando::cuenta_salir;
            break;
        case 13:
            if (nombre == "cuenta_entrar") return Comando::cuenta_entrar;
            if (nombre == "fivem_limpiar") return Comando::fivem_limpiar;
            if (nombre == "fivem_carpeta") return Comando::fivem_carpeta;
            break;
        case 16:
            if (nombre == "cuenta_refrescar") return Comando::cuenta_refrescar;
            break;
        default: break;
    }
    return std::nullopt;
}

void abrir(const Json& url) {
    if (!url.is_string()) return;
    const auto& texto = url.get_ref<const std::string&>();
    if (enlace_permitido(texto)) abrir_con_sistema(texto);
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

void atender(Comando comando, LlamadaComando llamada) {
    const Canal respuesta = llamada.respuesta;
    switch (comando) {
        case Comando::abrir:
            if (const auto url = leer_argumento(llamada, "url")) {
                abrir(*url);
                respuesta->responder(nullptr);
            }
            break;
        case Comando::ajustes:
            if (const auto cambios = leer_argumento(llamada, "cambios")) respuesta->responder(cambiar_ajustes(*cambios));
            break;
        case Comando::ventana:
            if (const auto accion = leer_argumento(llamada, "accion")) {
                ventana(*accion);
                respuesta->responder(nullptr);
            }
            break;
        case Comando::actualizar:
            actualizar();
            respuesta->responder(nullptr);
            break;
        case Comando::cuenta_salir: respuesta->responder(cuenta_salir()); break;
        case Comando::fivem_carpeta: fivem_carpeta(llamada); break;
        case Comando::datos: lanzar_comando(respuesta, datos(respuesta)); break;
        case Comando::cuenta_refrescar: lanzar_comando(respuesta, cuenta_refrescar(respuesta)); break;
        case Comando::conectar: lanzar_comando(respuesta, conectar_servidor(respuesta)); break;
        case Comando::cuenta_entrar: lanzar_comando(respuesta, cuenta_entrar(respuesta)); break;
        case Comando::fivem_limpiar: lanzar_comando(respuesta, fivem_limpiar(respuesta)); break;
        case Comando::fivem_mods: lanzar_comando(respuesta, fivem_mods(respuesta)); break;
        case Comando::reporte: lanzar_comando(respuesta, reporte(std::move(llamada))); break;
    }
}

}  // namespace

bool despachar_comando(plataforma::LlamadaComando llamada) {
    const auto comando = identificar(llamada.nombre);
    if (!comando) return false;
    if (!llamada.respuesta) llamada.respuesta = std::make_shared<CanalRespuesta>(nullptr);
    const Canal respuesta = llamada.respuesta;
    try {
        atender(*comando, std::move(llamada));
    } catch (const std::exception&) {
        respuesta->rechazar(std::string(sin_completar));
    }
    return true;
}

}  // namespace tkvl

#include "aplicacion/bandeja.hpp"

#include "base/tareas.hpp"
#include "compartido/api.hpp"
#include "compartido/fivem.hpp"
#include "juego/conectar.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "nucleo/ventana.hpp"

namespace tkvl {
namespace {

using Entrada = plataforma::EntradaMenu;

asio::awaitable<void> entrar_sin_respuesta() { co_await conectar(); }

}  // namespace

std::string texto_de_valor(const Json& valor) {
    return valor.is_string() ? valor.get<std::string>() : json_compacto(valor);
}

std::string texto_estado_bandeja() {
    const auto cache = clonar_cache_web();
    if (!cache || cache->estado.is_null()) return "Estado no disponible";
    const Json& estado = cache->estado;
    if (!estado.is_object()) return "Sin respuesta";
    const auto situacion = estado.find("situacion");
    if (situacion == estado.end() || !situacion->is_string()) return "Sin respuesta";
    const auto& texto = situacion->get_ref<const std::string&>();
    if (texto == "en-linea") {
        const auto campo = [&](const char* clave) {
            const auto it = estado.find(clave);
            return it == estado.end() ? std::string("null") : texto_de_valor(*it);
        };
        return "En línea · " + campo("jugadores") + "/" + campo("maximo") + " jugadores";
    }
    if (texto == "apagado") return "Apagado";
    if (texto == "reiniciando") return "Reiniciando";
    if (texto == "mantenimiento") return "Mantenimiento";
    return "Sin respuesta";
}

std::string tooltip_bandeja() { return std::string(identidad::producto) + "\n" + texto_estado_bandeja(); }

plataforma::Menu construir_menu_bandeja() {
    app();  // a programming error before start-up
    const bool puede_entrar = fivem_instalado() && clonar_conexion().has_value();
    const std::string estado = texto_estado_bandeja();
    plataforma::Menu menu;
    menu.push_back({Entrada::Tipo::elemento, "estado", estado, false, false});
    menu.push_back({Entrada::Tipo::separador, "", "", true, false});
    menu.push_back({Entrada::Tipo::elemento, "abrir", "Abrir el launcher", true, false});
    menu.push_back({Entrada::Tipo::elemento, "entrar", "Entrar a la ciudad", puede_entrar, false});
    menu.push_back({Entrada::Tipo::separador, "", "", true, false});
    menu.push_back({Entrada::Tipo::casilla, "avisos", "Avisos de Windows", true, ajuste_bool("avisos")});
    menu.push_back({Entrada::Tipo::elemento, "salir", "Salir", true, false});
    return menu;
}

void refrescar_bandeja() {
    auto& aplicacion = app();
    if (!aplicacion.hay_bandeja(id_bandeja)) return;
    aplicacion.cambiar_tooltip_bandeja(id_bandeja, tooltip_bandeja());
    aplicacion.cambiar_menu_bandeja(id_bandeja, construir_menu_bandeja());
}

void menu_bandeja(std::string_view id) {
    if (id == "abrir") {
        mostrar_ventana();
    } else if (id == "entrar") {
        // Never on the main thread; the reply is dropped, progress reaches the page.
        lanzar_tarea(entrar_sin_respuesta());
    } else if (id == "avisos") {
        const bool avisos = ajuste_bool("avisos");
        guardar_ajustes(Json{{"avisos", !avisos}});
        refrescar_bandeja();
    } else if (id == "salir") {
        salir_app();
    }
}

void clic_bandeja(const plataforma::EventoBandeja& evento) {
    using E = plataforma::EventoBandeja;
    if (evento.tipo == E::Tipo::clic && evento.boton == E::Boton::izquierdo && evento.soltado) mostrar_ventana();
}

}  // namespace tkvl

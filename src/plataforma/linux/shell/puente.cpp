#include "plataforma/linux/shell/puente.hpp"

#include "base/incrustado.hpp"
#include "base/url.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/linux/shell/compat.hpp"
#include "plataforma/linux/shell/hilo.hpp"

#include <atomic>
#include <string_view>
#include <utility>

namespace tkvl::incrustado {
std::span<const ArchivoIncrustado> guion_shell();
}

namespace tkvl::plataforma::gtk {
namespace {

constexpr const char* nombre_canal = "tkvl";
// The page's calls carry small arguments; a longer message is refused unread, so
// that parsing it cannot hold the main thread.
constexpr std::size_t tamano_maximo_mensaje = 256 * 1024;

// One page request's reply: sent once, on the main thread; a request dropped
// unanswered is refused when its last owner lets go.
class Respuesta {
public:
    Respuesta(WebKitScriptMessageReply* respuesta, JSCContext* contexto)
        : respuesta_(webkit_script_message_reply_ref(respuesta)),
          contexto_(JSC_CONTEXT(g_object_ref(contexto))) {}
    ~Respuesta() { rechazo("El comando no ha respondido."); }
    Respuesta(const Respuesta&) = delete;
    Respuesta& operator=(const Respuesta&) = delete;

    void valor(const Json& valor) { enviar(json_compacto(Json{{"valor", valor}})); }
    void rechazo(std::string motivo) { enviar(json_compacto(Json{{"error", std::move(motivo)}})); }

private:
    void enviar(std::string sobre) {
        if (hecha_.exchange(true)) return;
        auto entregar = [respuesta = respuesta_, contexto = contexto_, sobre = std::move(sobre)] {
            JSCValue* valor = jsc_value_new_string(contexto, sobre.c_str());
            webkit_script_message_reply_return_value(respuesta, valor);
            g_object_unref(valor);
            webkit_script_message_reply_unref(respuesta);
            g_object_unref(contexto);
        };
        if (en_hilo_principal_ya()) entregar();
        else encolar_en_principal(std::move(entregar));  // dropped once the loop has ended
    }
    std::atomic<bool> hecha_{false};
    WebKitScriptMessageReply* respuesta_;
    JSCContext* contexto_;
};

struct Canal {
    std::string etiqueta;
    std::shared_ptr<const ServiciosPuente> servicios;
    std::function<void()> arrastrar;
    WebKitWebView* vista = nullptr;  // weak
};

std::string texto_de(const Json& mensaje, const char* clave) {
    const auto it = mensaje.find(clave);
    return it != mensaje.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void invocar(const Canal& canal, const Json& mensaje, const std::string& origen,
             const std::shared_ptr<Respuesta>& respuesta) {
    const std::string comando = texto_de(mensaje, "comando");
    const auto argumentos = mensaje.find("argumentos");
    if (comando.empty() || argumentos == mensaje.end() || !argumentos->is_object())
        return respuesta->rechazo("La llamada está mal formada.");
    if (!canal.servicios->permitido || !canal.servicios->permitido(canal.etiqueta, origen, comando))
        return respuesta->rechazo("El comando «" + comando + "» no está permitido.");
    auto respuesta_canal = std::make_shared<CanalRespuesta>([respuesta](CanalRespuesta::Respuesta r) {
        if (r) respuesta->valor(*r);
        else respuesta->rechazo(r.fallo());
    });
    LlamadaComando llamada{comando, *argumentos, respuesta_canal};
    const bool existe = canal.servicios->despachar && canal.servicios->despachar(std::move(llamada));
    if (!existe) respuesta_canal->rechazar("El comando «" + comando + "» no existe.");
}

void atender(const Canal& canal, const Json& mensaje, const std::shared_ptr<Respuesta>& respuesta) {
    const std::string operacion = texto_de(mensaje, "operacion");
    const std::string origen = canal.vista ? origen_de(webkit_web_view_get_uri(canal.vista)) : std::string();
    if (operacion == "invocar") return invocar(canal, mensaje, origen, respuesta);
    if (operacion != "escuchar" && operacion != "dejar_de_escuchar" && operacion != "arrastrar")
        return respuesta->rechazo("Operación desconocida.");
    if (!canal.servicios->permitido || !canal.servicios->permitido(canal.etiqueta, origen, operacion))
        return respuesta->rechazo("La operación «" + operacion + "» no está permitida.");
    if (operacion == "arrastrar") {
        if (canal.arrastrar) canal.arrastrar();
        return respuesta->valor(nullptr);
    }
    if (!nombre_evento_valido(texto_de(mensaje, "evento"))) return respuesta->rechazo("El nombre del evento no es válido.");
    respuesta->valor(true);
}

gboolean al_mensaje(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* reply,
                    gpointer datos) noexcept {
    const auto& canal = *static_cast<const Canal*>(datos);
    borde("mensaje de la página", [&] {
        auto respuesta = std::make_shared<Respuesta>(reply, jsc_value_get_context(valor));
        if (!jsc_value_is_string(valor)) return respuesta->rechazo("El mensaje está mal formado.");
        char* texto = jsc_value_to_string(valor);
        const std::string_view leido = texto ? std::string_view(texto) : std::string_view();
        if (leido.size() > tamano_maximo_mensaje) {
            g_free(texto);
            return respuesta->rechazo("El mensaje es demasiado grande.");
        }
        const auto mensaje = leer_json(leido);
        g_free(texto);
        if (!mensaje || !mensaje->is_object()) return respuesta->rechazo("El mensaje está mal formado.");
        atender(canal, *mensaje, respuesta);
    });
    return TRUE;
}

std::string guion_interfaz() {
    const auto archivo = incrustado::buscar(incrustado::guion_shell(), "src/plataforma/linux/shell/tkvl.js");
    return archivo ? std::string(archivo->datos) : std::string();
}

}  // namespace

std::string origen_de(const char* url) { return url ? origen_url(url) : std::string(); }

WebKitUserContentManager* crear_contenido_puente(std::string etiqueta, std::shared_ptr<const ServiciosPuente> servicios,
                                                 std::function<void()> arrastrar) {
    WebKitUserContentManager* contenido = webkit_user_content_manager_new();
    const std::string guion = guion_interfaz();
    WebKitUserScript* script = webkit_user_script_new(guion.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contenido, script);
    webkit_user_script_unref(script);

    auto* canal = new Canal{std::move(etiqueta), std::move(servicios), std::move(arrastrar), nullptr};
    g_object_set_data_full(G_OBJECT(contenido), "tkvl-canal", canal, [](gpointer p) noexcept {
        auto* viejo = static_cast<Canal*>(p);
        if (viejo->vista) g_object_remove_weak_pointer(G_OBJECT(viejo->vista), reinterpret_cast<gpointer*>(&viejo->vista));
        delete viejo;
    });
    g_signal_connect(contenido, "script-message-with-reply-received::tkvl", G_CALLBACK(al_mensaje), canal);
    registrar_canal(contenido, nombre_canal);
    return contenido;
}

void atar_vista_puente(WebKitUserContentManager* contenido, WebKitWebView* vista) {
    auto* canal = static_cast<Canal*>(g_object_get_data(G_OBJECT(contenido), "tkvl-canal"));
    if (!canal) return;
    canal->vista = vista;
    g_object_add_weak_pointer(G_OBJECT(vista), reinterpret_cast<gpointer*>(&canal->vista));
}

bool emitir_a_pagina(WebKitWebView* vista, std::string_view evento, std::string_view json) {
    if (!nombre_evento_valido(evento) || !leer_json(json)) return false;
    const std::string llamada = "window.__TKVL_EVENTO__&&window.__TKVL_EVENTO__(" + json_compacto(Json(std::string(evento))) + "," +
                                json_compacto(Json(std::string(json))) + ")";
    evaluar_guion(vista, llamada.c_str());
    return true;
}

}  // namespace tkvl::plataforma::gtk

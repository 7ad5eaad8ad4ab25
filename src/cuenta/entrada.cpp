#include "cuenta/entrada.hpp"

#include "base/cripto.hpp"
#include "base/http.hpp"
#include "base/incrustado.hpp"
#include "base/json.hpp"
#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/bind_executor.hpp>
#include <asio/co_spawn.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <variant>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;
// The one-shot cancel signal: the slot keeps the sending side, the sign-in waits on it.
using SenalCancelar = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

constexpr std::string_view texto_sin_preparar = "No hemos podido preparar la entrada con Discord en este ordenador.";
constexpr std::string_view texto_tiempo = "Se ha pasado el tiempo para entrar. Prueba otra vez.";
constexpr std::string_view texto_cancelado = "Cancelado";
constexpr std::string_view texto_sin_guardar = "No hemos podido guardar la sesión en este ordenador. Prueba otra vez.";

constexpr std::size_t largo_lectura = 2048;
constexpr std::size_t tope_peticion = 16384;
constexpr std::size_t tope_canje = 64 * 1024;
constexpr std::size_t tope_conexiones = 8;
constexpr std::chrono::seconds limite_canje{15};
constexpr std::string_view respuesta_404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
static_assert(respuesta_404.size() == 64);

std::atomic<std::int64_t> espera_ms{300'000};
std::atomic<std::int64_t> lectura_ms{10'000};

struct EntradaEnCurso {
    std::mutex cerrojo;
    std::shared_ptr<SenalCancelar> emisor;
};

EntradaEnCurso& entrada_en_curso() {
    static EntradaEnCurso ranura;
    return ranura;
}

std::optional<std::string> estado_nuevo() {
    std::array<std::uint8_t, 24> bytes{};
    if (!bytes_aleatorios(bytes)) return std::nullopt;
    constexpr std::string_view digitos = "0123456789abcdef";
    std::string texto;
    for (const auto byte : bytes) {
        texto += digitos[byte >> 4];
        texto += digitos[byte & 0xF];
    }
    return texto;
}

bool blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The second piece of the first line; "/" when there is none.
std::string objetivo(std::string_view texto) {
    std::string_view linea = texto.substr(0, texto.find('\n'));
    if (linea.ends_with('\r')) linea.remove_suffix(1);
    int pieza = 0;
    std::size_t i = 0;
    while (i < linea.size()) {
        while (i < linea.size() && blanco(linea[i])) ++i;
        const std::size_t inicio = i;
        while (i < linea.size() && !blanco(linea[i])) ++i;
        if (i > inicio && ++pieza == 2) return std::string(linea.substr(inicio, i - inicio));
    }
    return "/";
}

std::string respuesta_pagina(bool exito) {
    const std::string pagina =
        exito ? pagina_resultado("¡Listo!", "Ya has entrado con Discord. Puedes cerrar esta pestaña y volver al launcher.", true)
              : pagina_resultado("No ha funcionado", "Vuelve al launcher y pulsa otra vez «Entrar con Discord».", false);
    return std::string("HTTP/1.1 ") + (exito ? "200 OK" : "400 Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(pagina.size()) +
           "\r\nConnection: close\r\n\r\n" + pagina;
}

// Reads until the end of the head, 16 KiB, the end of the stream or an error.
asio::awaitable<std::string> leer_cabeza(tcp::socket& conexion) {
    std::string recibido;
    std::array<char, largo_lectura> trozo{};
    while (recibido.size() < tope_peticion) {
        auto [error, leidos] = co_await conexion.async_read_some(asio::buffer(trozo), asio::experimental::as_tuple(asio::use_awaitable));
        const std::size_t desde = recibido.size() < 3 ? 0 : recibido.size() - 3;
        recibido.append(trozo.data(), leidos);
        if (error || recibido.find("\r\n\r\n", desde) != std::string::npos) break;
    }
    co_return recibido;
}

asio::awaitable<void> responder_y_cerrar(tcp::socket& conexion, std::string respuesta) {
    co_await asio::async_write(conexion, asio::buffer(respuesta), asio::experimental::as_tuple(asio::use_awaitable));
    asio::error_code ignorado;
    conexion.shutdown(tcp::socket::shutdown_send, ignorado);
    conexion.close(ignorado);
}

enum class Desenlace { seguir, dentro, sin_guardar };

// The token is stored before the browser is told anything, and only a token that
// reads back from the store counts as a sign-in.
bool guardar_token(const std::string& token) {
    guardar_sesion(token);
    const auto guardado = leer_sesion();
    return guardado && *guardado == token;
}

// True once the sign-in has ended while this connection was being served.
asio::awaitable<bool> soltada() {
    co_return (co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none;
}

// `con_cabeza` is set once the request head is in: from then on the connection keeps
// its place.
asio::awaitable<Desenlace> atender(tcp::socket conexion, std::shared_ptr<const std::string> estado, bool& con_cabeza) {
    using namespace asio::experimental::awaitable_operators;
    auto ejecutor = co_await asio::this_coro::executor;
    asio::steady_timer limite(ejecutor, std::chrono::milliseconds(lectura_ms.load()));
    auto leer = leer_cabeza(conexion);
    auto agotar = limite.async_wait(asio::use_awaitable);
    auto lectura = co_await (std::move(leer) || std::move(agotar));
    if (lectura.index() != 0 || co_await soltada()) co_return Desenlace::seguir;  // silent or slow: closed unanswered
    con_cabeza = true;

    const auto peticion = leer_peticion_vuelta(std::get<0>(lectura));
    if (peticion.tipo == PeticionVuelta::Tipo::ilegible) co_return Desenlace::seguir;
    if (peticion.tipo == PeticionVuelta::Tipo::otra_ruta) {
        co_await responder_y_cerrar(conexion, std::string(respuesta_404));
        co_return Desenlace::seguir;
    }

    const bool estado_igual = peticion.estado && iguales_en_tiempo_constante(*peticion.estado, *estado);
    std::optional<std::string> token = peticion.sesion;
    if (peticion.codigo && estado_igual && RE2::FullMatch(*peticion.codigo, patron_hex()))
        token = co_await canjear_codigo(*peticion.codigo);
    if (co_await soltada()) co_return Desenlace::seguir;
    const bool valida = estado_igual && token && token_aceptable(*token) && cabe_en_cabecera(*token);
    bool guardado = false;
    if (valida) {
        auto guardar = [t = *token] { return guardar_token(t); };
        guardado = co_await en_bloqueo(std::move(guardar));
    }
    co_await responder_y_cerrar(conexion, respuesta_pagina(guardado));
    if (!valida) co_return Desenlace::seguir;
    co_return guardado ? Desenlace::dentro : Desenlace::sin_guardar;
}

// The connections served at once. Each has its own limits, so a few silent ones cannot
// hold up the browser's; the bound keeps what any local program can open small. When
// every place is taken, the oldest one still without its request head gives way to a
// new one, so that connections that say nothing cannot keep the browser out.
struct Atencion {
    asio::cancellation_signal senal;
    bool con_cabeza = false;
    bool cede = false;  // told to end, not yet ended
};

struct Atenciones {
    explicit Atenciones(const asio::any_io_executor& ejecutor, tcp::acceptor& o)
        : hueco(ejecutor, asio::steady_timer::time_point::max()), oyente(&o) {}
    asio::steady_timer hueco;  // cancelled whenever a connection ends
    std::list<Atencion> atendidas;  // oldest first
    tcp::acceptor* oyente;  // none once the loop has ended
    std::optional<Desenlace> final;

    bool llenas() const { return atendidas.size() >= tope_conexiones; }
    std::list<Atencion>::iterator sin_cabeza() {
        return std::find_if(atendidas.begin(), atendidas.end(), [](const Atencion& a) { return !a.con_cabeza && !a.cede; });
    }
};

asio::awaitable<Desenlace> bucle_conexiones(tcp::acceptor& oyente, const std::string& estado) {
    auto ejecutor = co_await asio::this_coro::executor;
    auto atenciones = std::make_shared<Atenciones>(ejecutor, oyente);
    const auto estado_compartido = std::make_shared<const std::string>(estado);
    // However the loop ends, the connections still being served end with it.
    struct Soltar {
        std::shared_ptr<Atenciones> atenciones;
        ~Soltar() {
            atenciones->oyente = nullptr;
            for (auto& atendida : atenciones->atendidas) atendida.senal.emit(asio::cancellation_type::terminal);
        }
    } soltar{atenciones};
    // Until a place frees; false when the loop is to end meanwhile.
    auto esperar_hueco = [&]() -> asio::awaitable<bool> {
        atenciones->hueco.expires_at(asio::steady_timer::time_point::max());
        co_await atenciones->hueco.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        co_return !(co_await soltada()) && !atenciones->final;
    };
    for (;;) {
        if (atenciones->final) co_return *atenciones->final;
        // Every place is held by a connection that has sent its request: none gives way.
        if (atenciones->llenas() && atenciones->sin_cabeza() == atenciones->atendidas.end()) {
            if (!co_await esperar_hueco()) co_return atenciones->final.value_or(Desenlace::seguir);
            continue;
        }
        auto [error, conexion] = co_await oyente.async_accept(asio::experimental::as_tuple(asio::use_awaitable));
        if (co_await soltada()) co_return Desenlace::seguir;
        if (atenciones->final) co_return *atenciones->final;
        if (error) {
            // A lasting failure (no descriptors left) must not spin the worker.
            asio::steady_timer pausa(ejecutor, 10ms);
            co_await pausa.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
            continue;
        }
        while (atenciones->llenas()) {
            // Closed unanswered; its end frees the place before the new one is served.
            if (const auto cede = atenciones->sin_cabeza(); cede != atenciones->atendidas.end()) {
                cede->cede = true;
                cede->senal.emit(asio::cancellation_type::terminal);
            }
            if (!co_await esperar_hueco()) co_return atenciones->final.value_or(Desenlace::seguir);
        }
        auto& atendida = atenciones->atendidas.emplace_back();
        const auto propia = std::prev(atenciones->atendidas.end());
        auto fin = [atenciones, propia](std::exception_ptr, Desenlace desenlace) {
            atenciones->atendidas.erase(propia);
            atenciones->hueco.cancel();
            if (desenlace == Desenlace::seguir || atenciones->final || !atenciones->oyente) return;
            // The first sign-in that counts ends the loop, which waits in an accept.
            atenciones->final = desenlace;
            asio::error_code ignorado;
            atenciones->oyente->cancel(ignorado);
        };
        asio::co_spawn(ejecutor, atender(std::move(conexion), estado_compartido, atendida.con_cabeza),
                       asio::bind_cancellation_slot(atendida.senal.slot(), asio::bind_executor(ejecutor, std::move(fin))));
    }
}

struct Preparado {
    std::string estado;
    tcp::acceptor oyente;
    unsigned short puerto;
};

std::optional<Preparado> preparar(const asio::any_io_executor& ejecutor) {
    auto estado = estado_nuevo();
    if (!estado) return std::nullopt;
    tcp::acceptor oyente(ejecutor);
    asio::error_code error;
    const tcp::endpoint local(asio::ip::make_address_v4("127.0.0.1"), 0);
    oyente.open(local.protocol(), error);
    if (!error) oyente.bind(local, error);
    if (!error) oyente.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::nullopt;
    const auto puerto = oyente.local_endpoint(error).port();
    if (error) return std::nullopt;
    return Preparado{std::move(*estado), std::move(oyente), puerto};
}

// Everything between the cancel signal and the answer; runs on one strand, so the
// racing branches never touch the listener or the timers at once.
asio::awaitable<std::optional<std::string>> esperar_vuelta(std::shared_ptr<SenalCancelar> senal) {
    using namespace asio::experimental::awaitable_operators;
    auto ejecutor = co_await asio::this_coro::executor;
    auto preparado = preparar(ejecutor);
    if (!preparado) co_return std::string(texto_sin_preparar);

    const std::string enlace = base_api() + "/auth/launcher?puerto=" +
                               std::to_string(preparado->puerto) +
                               "&estado=" + preparado->estado + "&modo=codigo";
    // Starting the browser blocks, so it runs on the blocking pool; whether it started
    // is not looked at.
    auto abrir = [enlace] { (void)abrir_con_sistema(enlace); };
    co_await en_bloqueo(std::move(abrir));

    asio::steady_timer reloj(ejecutor, std::chrono::milliseconds(espera_ms.load()));
    auto agotar = reloj.async_wait(asio::use_awaitable);
    auto cancelar = senal->async_receive(asio::use_awaitable);
    auto conexiones = bucle_conexiones(preparado->oyente, preparado->estado);
    const auto ganador = co_await (std::move(agotar) || std::move(cancelar) || std::move(conexiones));
    if (ganador.index() == 0) co_return std::string(texto_tiempo);
    if (ganador.index() == 1) co_return std::string(texto_cancelado);
    switch (std::get<2>(ganador)) {
        case Desenlace::dentro: co_return std::nullopt;
        case Desenlace::sin_guardar: co_return std::string(texto_sin_guardar);
        case Desenlace::seguir: break;  // the loop ends so only when it loses the race
    }
    co_return std::string(texto_tiempo);
}

}  // namespace

const RE2& patron_hex() {
    static const RE2 patron("^[a-f0-9]{32,128}$");
    return patron;
}

std::optional<std::string> valor_consulta(const Url& url, std::string_view clave) {
    const auto consulta = url.consulta();
    if (!consulta) return std::nullopt;
    return valor_formulario(*consulta, clave);
}

PeticionVuelta leer_peticion_vuelta(std::string_view bytes) {
    const auto url = Url::analizar("http://127.0.0.1" + objetivo(utf8_con_reemplazo(bytes)));
    if (!url) return {};
    if (url->ruta() != "/vuelta") return PeticionVuelta{PeticionVuelta::Tipo::otra_ruta, {}, {}, {}};
    return PeticionVuelta{PeticionVuelta::Tipo::vuelta, valor_consulta(*url, "estado"), valor_consulta(*url, "sesion"),
                          valor_consulta(*url, "codigo")};
}

std::string pagina_resultado(std::string_view titulo, std::string_view texto, bool exito) {
    const auto plantilla = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/vuelta.html");
    const std::string_view documento = plantilla ? plantilla->datos : std::string_view();
    const auto valor = [&](std::string_view nombre) -> std::string_view {
        if (nombre == "fondo") return exito ? "#14361f" : "#3a1414";
        if (nombre == "color") return exito ? "#22c55e" : "#ff4646";
        if (nombre == "simbolo") return exito ? "\u2713" : "!";
        if (nombre == "titulo") return titulo;
        if (nombre == "texto") return texto;
        return {};
    };
    // One pass, so that nothing inserted is read as a placeholder again.
    std::string pagina;
    std::size_t desde = 0;
    for (auto abre = documento.find("{{"); abre != std::string_view::npos; abre = documento.find("{{", desde)) {
        const auto cierra = documento.find("}}", abre);
        if (cierra == std::string_view::npos) break;
        pagina.append(documento.substr(desde, abre - desde));
        pagina.append(valor(documento.substr(abre + 2, cierra - abre - 2)));
        desde = cierra + 2;
    }
    pagina.append(documento.substr(desde));
    return pagina;
}

asio::awaitable<std::optional<std::string>> canjear_codigo(std::string codigo) {
    auto cuerpo = std::make_shared<std::string>();
    PeticionHttp peticion;
    peticion.metodo = "POST";
    peticion.url = base_api() + "/api/launcher/canjear";
    peticion.cabeceras = {"Content-Type: application/json"};
    peticion.cuerpo = json_compacto(Json{{"codigo", std::move(codigo)}});
    peticion.limite = limite_canje;
    peticion.destino = [cuerpo](std::string_view trozo) {
        if (cuerpo->size() + trozo.size() > tope_canje) return false;
        cuerpo->append(trozo);
        return true;
    };
    const auto resultado = co_await enviar_en_bloqueo(cliente_http(), std::move(peticion));
    if (!resultado || resultado.respuesta->estado < 200 || resultado.respuesta->estado > 299) co_return std::nullopt;
    const auto valor = leer_json(*cuerpo);
    if (!valor || !valor->is_object()) co_return std::nullopt;
    const auto sesion = valor->find("sesion");
    if (sesion == valor->end() || !sesion->is_string()) co_return std::nullopt;
    co_return sesion->get<std::string>();
}

asio::awaitable<void> cuenta_entrar(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    auto ejecutor = co_await asio::this_coro::executor;
    auto senal = std::make_shared<SenalCancelar>(ejecutor, 1);
    {
        auto& ranura = entrada_en_curso();
        std::lock_guard bloqueo(ranura.cerrojo);
        if (const auto anterior = std::exchange(ranura.emisor, senal)) anterior->try_send(asio::error_code(), true);
    }

    auto hebra = asio::make_strand(ejecutor);
    auto espera = esperar_vuelta(senal);
    const auto error = co_await asio::co_spawn(hebra, std::move(espera), asio::use_awaitable);
    if (!error) {
        co_await refrescar_usuario();
        mostrar_ventana();
    }

    Json final = Json::object();
    final["ok"] = !error;
    if (error) final["error"] = *error;
    auto cuenta = clonar_cuenta();
    final["cuenta"] = cuenta ? std::move(*cuenta) : Json();
    respuesta->responder(std::move(final));
}

void fijar_limites_entrada(std::chrono::milliseconds espera, std::chrono::milliseconds lectura) {
    espera_ms = espera.count();
    lectura_ms = lectura.count();
}

}  // namespace tkvl

#include "base/http.hpp"

#include "base/curl_comun.hpp"
#include "base/tareas.hpp"
#include "base/url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace tkvl {
namespace {

bool iniciar_curl() {
    static const bool listo = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return listo;
}

struct Contexto {
    const PeticionHttp* peticion;
    std::string* cuerpo;
    bool demasiado_grande = false;
};

// Called from libcurl's C code: a failure of the receiver (or of memory) aborts the
// transfer instead of unwinding through it.
size_t al_recibir(char* datos, size_t tamano, size_t cuantos, void* usuario) noexcept {
    auto* ctx = static_cast<Contexto*>(usuario);
    const size_t total = tamano * cuantos;
    try {
        if (ctx->peticion->destino) {
            return ctx->peticion->destino(std::string_view(datos, total)) ? total : 0;
        }
        // libcurl hands over decoded bytes, so a small compressed reply counts at its
        // real size.
        if (total > maximo_cuerpo_http - ctx->cuerpo->size()) {
            ctx->demasiado_grande = true;
            return 0;
        }
        ctx->cuerpo->append(datos, total);
        return total;
    } catch (...) {
        return 0;
    }
}

int al_progresar(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    const auto* ctx = static_cast<Contexto*>(usuario);
    const auto* cancelado = ctx->peticion->cancelado;
    return cancelado && cancelado->load(std::memory_order_relaxed) ? 1 : 0;
}

// A line break in a header value would let it write headers of its own.
bool cabeceras_validas(const std::vector<std::string>& cabeceras) {
    for (const auto& cabecera : cabeceras)
        if (cabecera.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
    return true;
}

bool tiene_cabecera(const std::vector<std::string>& cabeceras, std::string_view nombre) {
    for (const auto& cabecera : cabeceras) {
        if (cabecera.size() <= nombre.size() || cabecera[nombre.size()] != ':') continue;
        if (std::equal(nombre.begin(), nombre.end(), cabecera.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return true;
    }
    return false;
}

}  // namespace

std::optional<ClienteHttp> ClienteHttp::crear(std::string agente, std::chrono::milliseconds conexion) {
    if (!iniciar_curl()) return std::nullopt;
    return ClienteHttp(std::move(agente), conexion);
}

void preparar_transferencia(CURL* c, const ClienteHttp& cliente, const PeticionHttp& peticion) {
    curl_easy_setopt(c, CURLOPT_URL, peticion.url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (!cliente.agente().empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, cliente.agente().c_str());
    if (cliente.limite_conexion().count() > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(cliente.limite_conexion().count()));
}

ClienteHttp ClienteHttp::por_defecto() {
    iniciar_curl();
    return ClienteHttp({}, std::chrono::milliseconds{0});
}

ResultadoHttp ClienteHttp::enviar(const PeticionHttp& peticion) const {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {std::nullopt, "no se ha podido preparar la petición", std::nullopt};
    CURL* c = curl.get();
    // libcurl would guess a scheme for a bare host; only absolute http(s) URLs are sent.
    if (!url_http(peticion.url)) return {std::nullopt, "la dirección no es válida", std::nullopt};
    if (!cabeceras_validas(peticion.cabeceras)) return {std::nullopt, "cabecera no válida", std::nullopt};

    std::string cuerpo;
    Contexto ctx{&peticion, &cuerpo, false};
    preparar_transferencia(c, *this, peticion);
    if (peticion.limite.count() > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(peticion.limite.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, al_recibir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, al_progresar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    if (peticion.metodo == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        const std::string& datos = peticion.cuerpo ? *peticion.cuerpo : std::string();
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(datos.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, datos.c_str());
    } else if (peticion.metodo != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, peticion.metodo.c_str());
    }

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, curl_slist_free_all);
    for (const auto& cabecera : peticion.cabeceras) lista.reset(curl_slist_append(lista.release(), cabecera.c_str()));
    // curl adds "Expect: 100-continue" to larger bodies; the web site answers at once.
    lista.reset(curl_slist_append(lista.release(), "Expect:"));
    // Nor is a POST a form unless the caller says so.
    if (peticion.metodo == "POST" && !tiene_cabecera(peticion.cabeceras, "content-type"))
        lista.reset(curl_slist_append(lista.release(), "Content-Type:"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());

    const CURLcode codigo = curl_easy_perform(c);
    long estado = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
    if (codigo != CURLE_OK) {
        ResultadoHttp fallo{std::nullopt,
                            ctx.demasiado_grande ? "la respuesta es demasiado grande" : curl_easy_strerror(codigo),
                            std::nullopt};
        if (estado != 0) fallo.estado_sin_cuerpo = estado;
        return fallo;
    }
    return {RespuestaHttp{estado, std::move(cuerpo)}, {}, std::nullopt};
}

asio::awaitable<ResultadoHttp> enviar_en_bloqueo(const ClienteHttp& cliente, PeticionHttp peticion) {
    auto cancelado = std::make_shared<std::atomic<bool>>(false);
    peticion.cancelado = cancelado.get();
    auto enviar = [cliente, peticion = std::move(peticion), cancelado]() { return cliente.enviar(peticion); };
    auto cancelar = [cancelado] { cancelado->store(true, std::memory_order_relaxed); };
    co_return co_await en_bloqueo(std::move(enviar), std::move(cancelar));
}

}  // namespace tkvl

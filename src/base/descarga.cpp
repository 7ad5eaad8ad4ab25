/*
 * Runs one blocking transfer through libcurl and hands the body to a receiver as it arrives. A
 * Transferencia on the stack of descargar is shared with the C callbacks through their user
 * pointers, and its flags tell descargar afterwards which Fin to report. descargar_en_bloqueo
 * moves the same call to the blocking pool and links a cancelled caller to the flag that
 * al_progresar polls.
 */
#include "base/descarga.hpp"

#include "base/curl_comun.hpp"
#include "base/tareas.hpp"

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace tkvl {
namespace {

using Reloj = std::chrono::steady_clock;

// State of one transfer. Its pointers are borrowed and must outlive curl_easy_perform. detenida
// and parada separate a receiver's stop from a stall, which libcurl's result code alone would not
// explain.
struct Transferencia {
    CURL* curl;
    const PeticionHttp* peticion;
    const ReceptorDescarga* receptor;
    std::chrono::milliseconds espera;
    Reloj::time_point ultima = Reloj::now();
    bool empezada = false;
    bool detenida = false;
    bool parada = false;

    bool empezar() {
        // Set before the receiver runs, so it is asked once even if it refuses or throws.
        empezada = true;
        long estado = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado);
        if (!receptor->al_empezar || receptor->al_empezar(estado)) return true;
        detenida = true;
        return false;
    }
};

// libcurl's C callbacks: a throwing receiver stops the transfer instead of unwinding
// through C code.
size_t al_escribir(char* datos, size_t tamano, size_t cuantos, void* usuario) noexcept {
    auto* t = static_cast<Transferencia*>(usuario);
    const size_t total = tamano * cuantos;
    t->ultima = Reloj::now();
    try {
        // Asked at the first body piece, not at the headers, because redirects deliver the headers
        // of earlier responses too.
        if (!t->empezada && !t->empezar()) return CURL_WRITEFUNC_ERROR;
        if (t->receptor->al_recibir && !t->receptor->al_recibir(std::string_view(datos, total))) {
            t->detenida = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // libcurl takes any count other than the one it passed in as a write error.
        return total;
    } catch (...) {
        t->detenida = true;
        return CURL_WRITEFUNC_ERROR;
    }
}

size_t al_cabecera(char*, size_t tamano, size_t cuantos, void* usuario) noexcept {
    // Header bytes count as activity, so each header line restarts the stall wait.
    static_cast<Transferencia*>(usuario)->ultima = Reloj::now();
    return tamano * cuantos;
}

int al_progresar(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto* t = static_cast<Transferencia*>(usuario);
    const auto* cancelado = t->peticion->cancelado;
    // A non-zero return aborts the transfer. Cancelling sets no flag in t, so descargar reports it
    // as fallo with libcurl's text. Relaxed order is enough because the flag publishes no other
    // data.
    if (cancelado && cancelado->load(std::memory_order_relaxed)) return 1;
    if (Reloj::now() - t->ultima > t->espera) {
        t->parada = true;
        return 1;
    }
    return 0;
}

}  // namespace

ResultadoDescarga descargar(const ClienteHttp& cliente, const PeticionHttp& peticion, const ReceptorDescarga& receptor,
                            std::chrono::milliseconds espera_pieza) {
    using Fin = ResultadoDescarga::Fin;
    // The client's own setup (libcurl's global state) has run when it was built.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {Fin::fallo, "no se ha podido preparar la petición"};
    // A line break would start another header and a NUL would cut the text at c_str(). The
    // explicit length 3 keeps the NUL in the searched set.
    for (const auto& cabecera : peticion.cabeceras)
        if (cabecera.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return {Fin::fallo, "cabecera no válida"};
    CURL* c = curl.get();
    // ultima starts at this moment, so the stall wait also covers connecting.
    Transferencia t{c, &peticion, &receptor, espera_pieza};
    preparar_transferencia(c, cliente, peticion);
    // Larger pieces: fewer calls into the receiver on a fast link.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, al_escribir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, al_cabecera);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, al_progresar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default; without this, neither cancelling nor the stall limit
    // would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, curl_slist_free_all);
    // release() gives up the old head before the append returns it again, so reset() does not free
    // a list still in use. libcurl does not copy the list, so lista must live past the transfer.
    for (const auto& cabecera : peticion.cabeceras) lista.reset(curl_slist_append(lista.release(), cabecera.c_str()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());

    const CURLcode codigo = curl_easy_perform(c);
    // The flags are read before codigo because a stopped transfer also returns an error code.
    if (t.detenida) return {Fin::detenida, {}};
    if (t.parada) return {Fin::parada, {}};
    if (codigo != CURLE_OK) return {Fin::fallo, curl_easy_strerror(codigo)};
    // An empty body never reaches al_escribir, so the receiver learns the status here.
    if (!t.empezada && !t.empezar()) return {Fin::detenida, {}};
    return {Fin::completa, {}};
}

asio::awaitable<ResultadoDescarga> descargar_en_bloqueo(const ClienteHttp& cliente, PeticionHttp peticion,
                                                        ReceptorDescarga receptor,
                                                        std::chrono::milliseconds espera_pieza) {
    // peticion carries only a raw pointer to the flag; the copies of the shared_ptr in both
    // lambdas keep it alive for whichever finishes last.
    auto cancelado = std::make_shared<std::atomic<bool>>(false);
    peticion.cancelado = cancelado.get();
    auto trabajo = [cliente, peticion = std::move(peticion), receptor = std::move(receptor), espera_pieza, cancelado]() {
        return descargar(cliente, peticion, receptor, espera_pieza);
    };
    auto cancelar = [cancelado] { cancelado->store(true, std::memory_order_relaxed); };
    co_return co_await en_bloqueo(std::move(trabajo), std::move(cancelar));
}

}  // namespace tkvl

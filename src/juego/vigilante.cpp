/*
 * Follows FiveM's log while the game starts and reports each step forward to the main window. A
 * detached coroutine wakes at intervals, reads what the newest log has gained, matches it against
 * an ordered table of phases and emits an event only when the phase improves. It ends when its
 * stop flag is raised, when the player is in, or when time runs out. The last two are final
 * reports, which may also quit or hide the app if the connect routine armed the closing flag.
 */
#include "juego/vigilante.hpp"

#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "compartido/fivem.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/archivo.hpp"

#include <asio/steady_timer.hpp>
#include <re2/set.h>

#include <mutex>

namespace tkvl {
namespace {

// `filas` and `conjunto` share their indices: the number the set reports is used directly as a row
// number, so each pattern must be added to both in the same order.
struct Tabla {
    std::vector<FilaFase> filas;
    RE2::Set conjunto{RE2::Options(), RE2::UNANCHORED};
};

// Never destroyed: a watcher may still be matching while the process ends.
const Tabla& tabla() {
    static const Tabla& t = *[] {
        auto* nueva = new Tabla;
        const struct {
            const char* patron;
            std::string_view fase, texto;
            unsigned porcentaje;
        } filas[] = {
            {R"(Finished connection logic|MainThrd/ Script initialization finished\.)", "dentro",
             "¡Ya estás en la ciudad!", 100},
            {R"(OnConnectionProgress: (Downloading|Mounting|Verifying))", "descargando", "Descargando la ciudad…", 85},
            {R"(OnConnectionProgress: )", "conectando", "Conectando con la ciudad…", 70},
            {R"(_GTAProce\])", "gta", "Cargando GTA V…", 45},
            {R"(MTL says it's signed in|Got ros:launcher process)", "rockstar-listo",
             "Sesión de Rockstar lista. Abriendo GTA V…", 30},
            {R"(ROSLauncher\])", "rockstar", "Iniciando sesión en Rockstar…", 15},
        };
        for (const auto& fila : filas) {
            nueva->filas.push_back({std::make_unique<RE2>(fila.patron), fila.fase, fila.texto, fila.porcentaje});
            nueva->conjunto.Add(fila.patron, nullptr);
        }
        // The set can be matched only once compiled, and takes no further patterns after that.
        nueva->conjunto.Compile();
        return nueva;
    }();
    return t;
}

std::mutex cerrojo_ritmo;
RitmoVigilante ritmo_actual;

std::int64_t ahora_firmado() { return static_cast<std::int64_t>(ahora_ms()); }

// Through the one descriptor that was checked to be a regular file: a named pipe put in
// the log's place never holds the worker.
std::optional<std::vector<std::uint8_t>> leer_trozo(const std::filesystem::path& ruta, std::uint64_t desde,
                                                    std::uint64_t n) {
    auto archivo = plataforma::ArchivoExterno::abrir(ruta, plataforma::Enlaces::seguir);
    // Failing to open and failing to read look the same to the caller, which leaves its offset
    // where it was.
    if (!archivo) return std::nullopt;
    auto bytes = archivo->leer_en(desde, static_cast<std::size_t>(n));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

const std::vector<FilaFase>& tabla_fases() { return tabla().filas; }

std::optional<std::size_t> fila_encontrada(std::string_view texto) {
    const auto& t = tabla();
    // One scan for all six rows; the row by row search stands in if the set gives up.
    std::vector<int> encontradas;
    RE2::Set::ErrorInfo fallo{};
    if (t.conjunto.Match(re2::StringPiece(texto.data(), texto.size()), &encontradas, &fallo)) {
        // The set does not promise the order of its matches, so the lowest index is searched for.
        // The list holds at least one element whenever Match returns true.
        int primera = encontradas.front();
        for (int i : encontradas) primera = std::min(primera, i);
        return static_cast<std::size_t>(primera);
    }
    // False without an error means that no pattern matched; any other kind means the set could not
    // finish, and the rows are then tried one at a time from the top.
    if (fallo.kind == RE2::Set::kNoError) return std::nullopt;
    for (std::size_t i = 0; i < t.filas.size(); ++i)
        if (RE2::PartialMatch(re2::StringPiece(texto.data(), texto.size()), *t.filas[i].patron)) return i;
    return std::nullopt;
}

Json payload_fase(std::size_t fila) {
    const auto& f = tabla_fases().at(fila);
    return Json{{"fase", f.fase}, {"texto", f.texto}, {"porcentaje", f.porcentaje}};
}

std::optional<std::size_t> anadir_lectura(LecturaLog& lectura, std::string_view bytes) {
    // The kept tail goes in front of the new bytes, so a phrase cut between two reads is still
    // found whole.
    std::string texto = std::move(lectura.cola);
    // Room for the worst case (three bytes for every invalid one) up front, so the text is
    // never copied while it grows; pages that are not written take no memory.
    texto.reserve(texto.size() + 3 * bytes.size());
    anadir_utf8_con_reemplazo(texto, bytes);
    // Copied into its own string, because the view points into `texto`, which ends with this call.
    lectura.cola = std::string(ultimos_caracteres(texto, caracteres_cola));
    const auto fila = fila_encontrada(texto);
    // Only a lower row is news. After row 4, finding row 5 reports nothing and finding row 2 is
    // reported. This also silences matches found a second time in the kept tail.
    if (!fila || (lectura.mejor && *fila >= *lectura.mejor)) return std::nullopt;
    lectura.mejor = fila;
    return fila;
}

std::optional<std::size_t> pasada_log(LecturaLog& lectura) {
    const auto log = log_fivem_reciente();
    if (!log) return std::nullopt;
    if (!lectura.ruta || *lectura.ruta != log->ruta) {
        // A newer log is read from its start; the progress reported so far stays.
        lectura.ruta = log->ruta;
        lectura.desplazamiento = 0;
        lectura.cola.clear();
    }
    if (log->tamano <= lectura.desplazamiento) return std::nullopt;
    // At most `limite_lectura_log` bytes per pass; a longer backlog is worked off over the
    // following passes.
    const auto n = std::min(log->tamano - lectura.desplazamiento, limite_lectura_log);
    const auto bytes = leer_trozo(*lectura.ruta, lectura.desplazamiento, n);
    // The same bytes are tried again at the next pass.
    if (!bytes) return std::nullopt;
    lectura.desplazamiento += n;
    return anadir_lectura(lectura, como_texto(*bytes));
}

// Takes its parameters by value, because it runs detached and outlives the call that started it.
// The flags are shared with the connect routine, which may raise them at any time.
asio::awaitable<void> vigilar_log_fivem(std::optional<std::filesystem::path> ruta, std::uint64_t desplazamiento,
                                        Bandera parar_vigilante, Bandera cerrar_al_entrar, std::int64_t inicio) {
    LecturaLog lectura{std::move(ruta), desplazamiento, {}, {}};
    asio::steady_timer pausa(co_await asio::this_coro::executor);
    while (true) {
        // Read anew at each pass, so a changed pace applies to a watcher that is already running.
        const auto ritmo = ritmo_vigilante();
        pausa.expires_after(ritmo.pausa);
        co_await pausa.async_wait(asio::use_awaitable);
        // Checked right after the pause, so a watcher stopped while it waited reads nothing more
        // and reports nothing more.
        if (parar_vigilante->load()) co_return;
        if (ahora_firmado() - inicio > ritmo.limite_ms) {
            parar_vigilante->store(true);
            avisar_arranque(cerrar_al_entrar, Json{{"fase", "fin"}});
            co_return;
        }
        const auto fila = pasada_log(lectura);
        if (!fila) continue;
        const bool dentro = tabla_fases()[*fila].fase == "dentro";
        // Raised before the report, so the flag already says the watcher is finished when the
        // event goes out.
        if (dentro) parar_vigilante->store(true);
        avisar_arranque(cerrar_al_entrar, payload_fase(*fila));
        if (dentro) co_return;
    }
}

void avisar_arranque(const Bandera& cerrar_al_entrar, Json payload) {
    const auto fase = payload.is_object() ? payload.find("fase") : payload.end();
    // Worked out before the payload is moved away below, since `fase` points into it.
    const bool final = fase != payload.end() && fase->is_string() &&
                       (fase->get_ref<const std::string&>() == "fin" || fase->get_ref<const std::string&>() == "dentro");
    emitir_a_principal("arranque", std::move(payload));
    // One swap: two watchers reporting at once still close only once.
    if (final && cerrar_al_entrar->exchange(false)) lanzar_tarea(cerrar_tras_entrar());
}

asio::awaitable<void> cerrar_tras_entrar() {
    asio::steady_timer espera(co_await asio::this_coro::executor, ritmo_vigilante().espera_cierre);
    co_await espera.async_wait(asio::use_awaitable);
    // The setting is read after the wait, so a change made meanwhile counts. With `bandeja` off
    // the app quits; with it on, the main window is hidden, if there is one.
    if (!ajuste_bool("bandeja")) {
        salir_app();
        co_return;
    }
    if (const auto ventana = ventana_principal()) ventana->ocultar();
}

void fijar_ritmo_vigilante(RitmoVigilante ritmo) {
    std::lock_guard bloqueo(cerrojo_ritmo);
    ritmo_actual = ritmo;
}

RitmoVigilante ritmo_vigilante() {
    std::lock_guard bloqueo(cerrojo_ritmo);
    return ritmo_actual;
}

}  // namespace tkvl

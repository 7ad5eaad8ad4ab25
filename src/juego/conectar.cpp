/*
 * Starts FiveM towards the chosen server and has a log watcher follow its progress. A connection
 * picks an address, passes a guard against double starts, clears leftover launcher processes,
 * replaces the running watcher and only then opens the game, either through its registered link or
 * through a shortcut made by PowerShell. Two flags tie this routine to the watcher: one stops it,
 * the other lets it close the app once the player is in. The last start, the current watcher's
 * flag and the test limits are shared between calls, each behind its own mutex.
 */
#include "juego/conectar.hpp"

#include "base/base64.hpp"
#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/fivem.hpp"
#include "juego/vigilante.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/comando.hpp"
#include "plataforma/lanzamiento.hpp"
#include "plataforma/procesos.hpp"

#include <atomic>
#include <limits>
#include <optional>
#include <mutex>
#include <utility>

namespace tkvl {
namespace {

constexpr std::string_view sin_direccion = "No sabemos a qué dirección conectar. Prueba en un rato.";
constexpr std::string_view sin_fivem = "No encontramos FiveM en este ordenador. Instálalo primero.";
constexpr std::string_view abriendose = "FiveM ya se está abriendo. Espera un momento.";
constexpr std::string_view no_abre = "Windows no ha podido abrir FiveM.";
constexpr std::int64_t guarda_ms = 20'000;

// Guards `ultimo_arranque`. The check and the update happen under one hold, so of two simultaneous
// calls only one can pass the guard.
std::mutex cerrojo_arranque;
std::int64_t ultimo_arranque = 0;

std::mutex cerrojo_vigilante;
Bandera vigilante_actual;

std::mutex cerrojo_limites;
LimitesConectar limites_actuales;

LimitesConectar limites() {
    std::lock_guard bloqueo(cerrojo_limites);
    return limites_actuales;
}

// The sentinel is the lowest integer rather than 0, so that 0 remains usable as a fixed time.
constexpr std::int64_t sin_reloj_fijo = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> reloj_fijo{sin_reloj_fijo};

std::int64_t ahora_firmado() {
    const auto fijo = reloj_fijo.load();
    return fijo != sin_reloj_fijo ? fijo : static_cast<std::int64_t>(ahora_ms());
}

bool ajuste_verdadero(const Json& ajustes, const char* clave) { return es_verdadero(miembro(ajustes, clave)); }

// Code points of the text, an invalid byte read as U+FFFD.
template <class F>
void por_punto(std::string_view texto, F hacer) {
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = punto_utf8(texto, i);
        hacer(c.punto);
        // Advances by the bytes the decoder consumed, so a character of several bytes is handed
        // over once, as one code point.
        i += c.bytes;
    }
}

bool necesita_comillas(std::string_view argumento) {
    bool necesita = false;
    // Tested by code point rather than by byte, so blanks outside ASCII also call for quotes.
    por_punto(argumento, [&](char32_t c) { necesita = necesita || c == '"' || es_espacio_unicode(c); });
    return necesita;
}

Resultado<plataforma::FinProceso> powershell(std::string_view guion,
                                             std::vector<std::pair<std::string, std::string>> entorno,
                                             std::chrono::milliseconds limite) {
    plataforma::OrdenProceso orden;
    orden.programa = plataforma::carpeta_windows() / "System32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
    // A Windows folder that is not a full path here would be looked for under the working
    // folder, where anyone could have put a program of that name: such a PowerShell does
    // not start.
    if (!orden.programa.is_absolute()) return Fallo{"la carpeta de Windows no es una ruta completa"};
    // The script travels encoded, so none of its quotes or backslashes have to survive
    // command-line parsing. Values that vary go in through the environment instead of being pasted
    // into the script's text.
    orden.argumentos = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                        "-EncodedCommand", comando_codificado(guion)};
    orden.entorno = std::move(entorno);
    orden.capturar_salida = true;
    orden.limite = limite;
    return plataforma::ejecutar(orden);
}

// Blocking work on the blocking pool, so no worker thread waits for PowerShell.
asio::awaitable<Resultado<plataforma::FinProceso>> powershell_aparte(
    std::string guion, std::vector<std::pair<std::string, std::string>> entorno, std::chrono::milliseconds limite) {
    // The lambda owns the script and the environment, so they stay alive for as long as the pool
    // is working with them.
    auto trabajo = [g = std::move(guion), e = std::move(entorno), limite]() mutable {
        return powershell(g, std::move(e), limite);
    };
    co_return co_await en_bloqueo(std::move(trabajo));
}

}  // namespace

// The flag is taken out under the lock and raised after it is released. A second call finds the
// slot empty and does nothing.
void parar_vigilante_actual() {
    Bandera anterior;
    {
        std::lock_guard bloqueo(cerrojo_vigilante);
        anterior = std::move(vigilante_actual);
        vigilante_actual.reset();
    }
    if (anterior) anterior->store(true);
}

void guardar_vigilante_actual(Bandera nueva) {
    Bandera desplazada;
    {
        std::lock_guard bloqueo(cerrojo_vigilante);
        // Whatever flag was in the slot is raised below. When two connections overlap, the one
        // that stores last keeps its watcher and the other's is told to stop.
        desplazada = std::exchange(vigilante_actual, std::move(nueva));
    }
    if (desplazada) desplazada->store(true);
}

namespace {

// Needs the developer mode setting, plus either a staff account or the `desarrolladorVisible`
// setting, plus an executable that can be found. The state lock is confined to the inner block, so
// it is not held while the executable is looked up.
bool lanzamiento_desarrollador(const Json& ajustes) {
    if (!ajuste_verdadero(ajustes, "modoDesarrollador")) return false;
    bool staff = false;
    {
        auto estado = bloquear_estado_datos();
        if (estado->cuenta) staff = es_verdadero(miembro(miembro(*estado->cuenta, "area"), "staff"));
    }
    return (staff || ajuste_verdadero(ajustes, "desarrolladorVisible")) && exe_fivem().has_value();
}

asio::awaitable<bool> lanzar_desarrollador(const std::string& enlace) {
    // Looked up again because the executable may have gone since the earlier check; without it the
    // launch counts as failed.
    const auto exe = exe_fivem();
    if (!exe) co_return false;
    std::error_code error;
    auto completa = std::filesystem::absolute(*exe, error);
    if (error) completa = *exe;
    std::vector<std::pair<std::string, std::string>> entorno{
        {"TKVL_FIVEM", completa.string()},
        {"TKVL_ARGUMENTOS", unir_argumentos({"+set", "moo", "52806", enlace})},
    };
    const auto resultado =
        co_await powershell_aparte(std::string(guion_acceso_directo()), std::move(entorno), limites().acceso_directo);
    // Success needs all three: the process ran, it finished within its limit, and it exited with
    // code 0.
    co_return resultado && !resultado->agotado && resultado->codigo == 0;
}

}  // namespace

DireccionElegida elegir_direccion(const Json& ajustes, bool tester, const Json& cuenta, const Json& launcher,
                                  const std::optional<std::string>& conexion) {
    if (tester && ajuste_verdadero(ajustes, "servidorPruebas")) {
        const Json& propia = miembro(cuenta, "conexionPruebas");
        // The account's address, once set, shuts out the launcher's: if it turns out not to be
        // valid, the result is the normal address and not the launcher's test one.
        const Json& elegida = es_verdadero(propia) ? propia : miembro(launcher, "conexionPruebas");
        if (elegida.is_string() && direccion_valida(elegida.get_ref<const std::string&>()))
            return {elegida.get<std::string>(), true};
    }
    // Returned as it came, possibly empty and not validated here; `conectar` checks it before use.
    return {conexion, false};
}

std::string utf16le_powershell(std::string_view texto) {
    std::string bytes;
    // Low byte first, which is what makes the output little-endian.
    const auto unidad = [&](char32_t u) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    por_punto(texto, [&](char32_t c) {
        if (c < 0x10000) return unidad(c);
        // Code points above U+FFFF become a surrogate pair. For U+1F600 the remainder is 0xF600:
        // its upper bits give 0xD83D and its low ten bits 0xDE00, written as the bytes 3D D8 00
        // DE.
        c -= 0x10000;
        unidad(0xD800 + (c >> 10));
        unidad(0xDC00 + (c & 0x3FF));
    });
    return bytes;
}

std::string comando_codificado(std::string_view texto) {
    return codificar_base64(utf16le_powershell(texto));
}

std::string_view guion_limpieza() {
    // The path filter matters because a name such as Launcher is common: only processes running
    // from a Rockstar Games or FiveM folder are killed. Each one gets up to four seconds to exit,
    // and the caller's limit bounds the whole script.
    return R"ps($ErrorActionPreference = 'SilentlyContinue'; Get-Process -Name Launcher, LauncherPatcher, SocialClubHelper | Where-Object { $_.Path -match 'Rockstar Games|\\FiveM\\' } | ForEach-Object { try { $_.Kill(); [void]$_.WaitForExit(4000); $_.Name } catch {} })ps";
}

std::string_view guion_acceso_directo() {
    // With 'Stop', a failing step ends the script with an error, which the caller sees as a
    // nonzero exit code. Explorer opens the shortcut, and its path is quoted because the temporary
    // folder may contain blanks.
    return R"ps($ErrorActionPreference = 'Stop'; $l = Join-Path $env:TEMP 'tkvl-fivem.lnk'; $k = (New-Object -ComObject WScript.Shell).CreateShortcut($l); $k.TargetPath = $env:TKVL_FIVEM; $k.Arguments = $env:TKVL_ARGUMENTOS; $k.WorkingDirectory = Split-Path $env:TKVL_FIVEM; $k.Save(); Start-Process (Join-Path $env:SystemRoot 'explorer.exe') -ArgumentList ('"' + $l + '"'))ps";
}

std::string unir_argumentos(const std::vector<std::string>& argumentos) {
    std::string unidos;
    for (const auto& argumento : argumentos) {
        // Comparing addresses, not values, finds the first element, so an argument equal to the
        // first one still gets its separating space.
        if (&argumento != &argumentos.front()) unidos += ' ';
        if (!necesita_comillas(argumento)) {
            unidos += argumento;
            continue;
        }
        unidos += '"';
        for (char c : argumento) {
            // The two arguments a b and c"d come out as "a b" "c\"d".
            if (c == '"') unidos += '\\';
            unidos += c;
        }
        unidos += '"';
    }
    return unidos;
}

asio::awaitable<Json> conectar() {
    // Settings, account and launcher data are copied up front, so the whole attempt works from one
    // set of values even if they change while it is suspended.
    const Ajustes ajustes = leer_ajustes();
    const Json cuenta = clonar_cuenta().value_or(Json());
    const auto cache = clonar_cache_web();
    const Json launcher = cache ? cache->launcher : Json();

    const auto elegida = elegir_direccion(ajustes, es_tester(), cuenta, launcher, clonar_conexion());
    if (!elegida.direccion || !direccion_valida(*elegida.direccion)) co_return plataforma::respuesta_fallo(sin_direccion);
    if (!fivem_instalado()) co_return plataforma::respuesta_fallo(sin_fivem);
    {
        // Signed: a clock set back leaves the last start in the future, and it still counts.
        std::lock_guard bloqueo(cerrojo_arranque);
        // With the last start at 100,000 ms, a call at 119,999 is refused and one at 120,000 goes
        // through.
        if (ahora_firmado() - ultimo_arranque < guarda_ms) co_return plataforma::respuesta_fallo(abriendose);
        // Claimed before the slow steps below, so a second click during the clean-up is already
        // refused.
        ultimo_arranque = ahora_firmado();
    }

    // The clean-up is a courtesy: the game starts whether it ran or not.
    if (!co_await fivem_abierto())
        (void)co_await powershell_aparte(std::string(guion_limpieza()), {}, limites().limpieza);

    parar_vigilante_actual();
    const auto cerrar_al_entrar = nueva_bandera();
    const auto parar_vigilante = nueva_bandera();
    const std::int64_t inicio = ahora_firmado();
    std::optional<std::filesystem::path> ruta;
    std::uint64_t desplazamiento = 0;
    // The log's current size becomes the starting offset, so lines from an earlier session are not
    // taken for progress of this one. Without a log, the watcher reads the first one it finds from
    // its beginning.
    if (auto log = log_fivem_reciente()) {
        ruta = std::move(log->ruta);
        desplazamiento = log->tamano;
    }
    // Started before the game, so the offset was taken before this launch could write anything to
    // the log.
    lanzar_tarea(vigilar_log_fivem(std::move(ruta), desplazamiento, parar_vigilante, cerrar_al_entrar, inicio));
    guardar_vigilante_actual(parar_vigilante);

    const std::string enlace = "fivem://connect/" + *elegida.direccion;
    // A failed developer launch is answered as such, never retried the ordinary way.
    bool lanzado = false;
    if (lanzamiento_desarrollador(ajustes)) lanzado = co_await lanzar_desarrollador(enlace);
    else lanzado = plataforma::abrir_con_programa_registrado(enlace).ok();
    if (!lanzado) {
        parar_vigilante->store(true);
        {
            std::lock_guard bloqueo(cerrojo_arranque);
            // Forgetting the start lets the player try again at once instead of waiting out the
            // guard after a launch that never happened.
            ultimo_arranque = 0;
        }
        co_return plataforma::respuesta_fallo(no_abre);
    }
    // Armed only after a successful launch. The watcher already holds this same flag and consults
    // it when it reports a final phase.
    if (ajuste_verdadero(ajustes, "cerrarAlConectar")) cerrar_al_entrar->store(true);
    co_return Json{{"ok", true}, {"pruebas", elegida.pruebas}};
}

void fijar_limites_conectar(LimitesConectar nuevos) {
    std::lock_guard bloqueo(cerrojo_limites);
    limites_actuales = nuevos;
}

// An empty value stores the sentinel, which puts the guard back on the system's clock.
void fijar_reloj_conectar(std::optional<std::int64_t> ahora) { reloj_fijo = ahora.value_or(sin_reloj_fijo); }

void reiniciar_conectar(std::int64_t ultimo) {
    {
        std::lock_guard bloqueo(cerrojo_arranque);
        ultimo_arranque = ultimo;
    }
    parar_vigilante_actual();
}

}  // namespace tkvl

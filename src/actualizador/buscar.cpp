/*
 * Takes one update check from the channel's .yml to an installer held open in the shared slot.
 * buscar_actualizacion runs the steps in order and returns at the first failure; leer_descripcion
 * and es_mas_nueva decide whether there is anything to fetch. Bajada then receives the pieces on
 * the transfer's thread, writing and hashing them into a ".parcial" file. Size, digest and
 * signature must pass before that file gets its final name, and the sealed copy is hashed once
 * more before it enters the slot. Progress and outcome leave as events, and the slot is reached
 * under its lock.
 */
#include "actualizador/buscar.hpp"

#include "actualizador/estado.hpp"
#include "actualizador/firma.hpp"
#include "actualizador/volcado.hpp"
#include "base/base64.hpp"
#include "base/cripto.hpp"
#include "base/descarga.hpp"
#include "base/estado_http.hpp"
#include "base/resultado.hpp"
#include "base/semver.hpp"
#include "base/texto.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/notificacion.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/archivo.hpp"

#include <re2/re2.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace tkvl {
namespace {

// Limits the small .yml request alone; the installer's transfer is bounded by the wait for each
// piece, opciones.espera_pieza.
constexpr std::chrono::seconds limite_descripcion{20};
constexpr std::size_t bloque_relectura = 8192;
// The launcher's installer is tens of megabytes; a description that announces more than
// this is not believed, so that it cannot have the disk filled before the size check.
constexpr std::uint64_t tope_instalador = std::uint64_t{1} << 30;

bool es_comilla(char c) { return c == '\'' || c == '"'; }

// The whole text must be one number that fits: "12a", "-1", an empty text and 18446744073709551616
// (2^64) all give none.
std::optional<std::uint64_t> numero_u64(std::string_view texto) {
    std::uint64_t valor = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

bool correcto(long estado) { return estado >= 200 && estado <= 299; }

// bytes × 100 / size, rounded down, without overflow for any 64-bit size (0 counts as 1).
std::uint64_t porcentaje(std::uint64_t recibidos, std::uint64_t total) {
    // Rounding down keeps 100 for the complete file: 999 of 1000 bytes is still 99.
    __extension__ using u128 = unsigned __int128;
    return static_cast<std::uint64_t>(static_cast<u128>(recibidos) * 100 / (total == 0 ? 1 : total));
}

// `sha512` stays the Base64 text of the .yml; it is compared as text with the encoded digest,
// without decoding.
struct Descripcion {
    std::string version, ruta, sha512;
    std::uint64_t tamano = 0;
};

// Steps 1 to 6: the channel's description and what it names.
asio::awaitable<Resultado<Descripcion>> leer_descripcion(const std::string& canal, bool beta) {
    auto peticion = peticion_descarga(canal + ".yml", beta);
    peticion.limite = limite_descripcion;
    const auto resultado = co_await enviar_en_bloqueo(cliente_http(), std::move(peticion));
    if (!resultado) {
        // The head came and the body did not: a bad status still counts first.
        if (resultado.estado_sin_cuerpo && !correcto(*resultado.estado_sin_cuerpo))
            co_return Fallo{canal + ".yml: " + estado_http(*resultado.estado_sin_cuerpo)};
        // The status was good and the body failed, so the transfer's error goes out as it is,
        // without the file name in front.
        if (resultado.estado_sin_cuerpo) co_return Fallo{resultado.error};
        co_return Fallo{canal + ".yml: " + resultado.error};
    }
    if (!correcto(resultado.respuesta->estado)) co_return Fallo{canal + ".yml: " + estado_http(resultado.respuesta->estado)};
    const std::string& texto = resultado.respuesta->cuerpo;

    // (?m) lets ^ and $ match at each line, so the indented `sha512` under `files` does not match
    // and the one at the start of a line does. `size` is the opposite: its pattern asks for white
    // space before it.
    auto version = campo_yml(texto, R"((?m)^version:\s*(.+)$)");
    auto ruta = campo_yml(texto, R"((?m)^path:\s*(.+)$)");
    auto suma = campo_yml(texto, R"((?m)^sha512:\s*(.+)$)");
    const auto tamano_texto = campo_yml(texto, R"((?m)^\s+size:\s*(\d+)\s*$)");
    const auto tamano = tamano_texto ? numero_u64(*tamano_texto) : std::nullopt;
    // A size too large for 64 bits ends here too, because numero_u64 gives none for it.
    if (!version || !ruta || !suma || !tamano) co_return Fallo{canal + ".yml sin version, path, sha512 o size"};
    // Must come before the name check. Once the version is known to be digits, dots and perhaps
    // "-beta.", the exact comparison below leaves no room for a path separator in `ruta`, which is
    // later joined to the update folder.
    if (!RE2::FullMatch(*version, regex_version())) co_return Fallo{"versión rara en " + canal + ".yml: " + *version};
    if (*ruta != "ToravelKelvane-Launcher-" + *version + "-instalador.exe") co_return Fallo{canal + ".yml apunta a " + *ruta};
    co_return Descripcion{std::move(*version), std::move(*ruta), std::move(*suma), *tamano};
}

// Steps 7 to 9: true when the offer is newer than the running version.
Resultado<bool> es_mas_nueva(const std::string& ofrecida) {
    const auto nueva = leer_version_semantica(ofrecida);
    if (!nueva) return Fallo{nueva.fallo()};
    const auto actual = leer_version_semantica(version());
    if (!actual) return Fallo{actual.fallo()};
    // Strictly greater: an offer equal to the running version counts as not newer.
    return comparar_precedencia(*nueva, *actual) > 0;
}

// The streamed download of steps 13 to 16: status, partial file, size guard, digest,
// progress. Runs on the transfer's thread.
struct Bajada {
    Bajada(const std::string& n, const std::filesystem::path& p, std::uint64_t t) : nombre(n), parcial(p), tamano(t) {}

    // `nombre` and `parcial` refer to locals of buscar_actualizacion, so they are valid only as
    // long as that coroutine's frame.
    const std::string& nombre;
    const std::filesystem::path& parcial;
    std::uint64_t tamano;
    plataforma::ArchivoEscritura archivo;
    Sha512 suma;
    // Works on `archivo` and `suma`, hence declared after them and destroyed first. It stays empty
    // until empezar succeeds, which is why buscar_actualizacion tests it before finishing it.
    std::optional<VolcadoParalelo> volcado;
    std::uint64_t recibidos = 0;
    // Starts at 0 because buscar_actualizacion has already sent the 0 % event.
    std::uint64_t ultimo_porcentaje = 0;
    std::optional<std::string> fallo;  // why it stopped; none while it goes well

    // The status is judged before the file is created, so an error reply leaves nothing on disk.
    bool empezar(long estado) {
        if (!correcto(estado)) fallo = nombre + ": " + estado_http(estado);
        else if (const auto creado = archivo.crear(parcial); !creado) fallo = creado.fallo();
        if (!fallo) volcado.emplace(archivo, suma);
        return !fallo;
    }

    bool recibir(std::string_view trozo) {
        recibidos += trozo.size();
        // The first test catches a counter that wrapped round. With a size of 1000 and 900
        // received, a piece of 200 is refused before it is written; one of 100 is accepted.
        if (recibidos < trozo.size() || recibidos > tamano) {
            fallo = "el instalador mide más de lo que dice el .yml";
            return false;
        }
        // A refused piece means the writing side has stopped; terminar() is asked for the reason.
        if (!volcado->anadir(trozo)) {
            if (const auto escrito = volcado->terminar(); !escrito) fallo = escrito.fallo();
            return false;
        }
        // One event per change of whole percentage, so at most 100 in a download however small the
        // pieces are.
        if (const auto ahora = porcentaje(recibidos, tamano); ahora != ultimo_porcentaje) {
            ultimo_porcentaje = ahora;
            emitir_actualizacion(Json{{"estado", "descargando"}, {"porcentaje", ahora}});
        }
        return true;
    }
};

// Step 22: the held copy read from its start in 8 KiB blocks; its digest, or the read's
// error text.
Resultado<Digesto512> releer(plataforma::ArchivoRetenido& archivo) {
    Sha512 suma;
    std::array<char, bloque_relectura> bloque;
    while (true) {
        const auto leido = archivo.leer(bloque);
        if (!leido) return Fallo{leido.fallo()};
        // Zero bytes read is the end of the file. A block may come back partly filled, so just the
        // bytes read are hashed.
        if (*leido == 0) return suma.terminar();
        suma.anadir(std::string_view(bloque.data(), *leido));
    }
}

}  // namespace

OpcionesBusqueda opciones_busqueda() {
    OpcionesBusqueda opciones;
    opciones.claves = claves_firma();
    return opciones;
}

PeticionHttp peticion_descarga(std::string_view archivo, bool beta) {
    PeticionHttp peticion;
    peticion.url = base_api() + "/descargas/" + std::string(archivo);
    // A tester without a stored session still sends the request, with no Authorization header.
    if (beta)
        if (const auto token = leer_sesion()) peticion.cabeceras.push_back("Authorization: Bearer " + *token);
    return peticion;
}

std::optional<std::string> campo_yml(std::string_view texto, std::string_view patron) {
    RE2::Options opciones;
    opciones.set_log_errors(false);
    const RE2 expresion(patron, opciones);
    // A pattern without a group would have nothing to capture, so it is treated like one that does
    // not compile.
    if (!expresion.ok() || expresion.NumberOfCapturingGroups() < 1) return std::nullopt;
    re2::StringPiece capturado;
    if (!RE2::PartialMatch(texto, expresion, &capturado)) return std::nullopt;
    // White space goes first, so that a quote before a trailing carriage return is reached:
    // `"2.0.2"\r` becomes 2.0.2. A value of two bare quotes gives an empty text, not none.
    std::string_view grupo = recortar_espacios_ascii(std::string_view(capturado.data(), capturado.size()));
    while (!grupo.empty() && es_comilla(grupo.front())) grupo.remove_prefix(1);
    while (!grupo.empty() && es_comilla(grupo.back())) grupo.remove_suffix(1);
    // `grupo` is a view into `texto`; the result owns its copy.
    return std::string(grupo);
}

// Built on first use and deliberately not destroyed, so it stays usable while other statics are
// torn down at exit. Accepts 2.0.2 and 2.0.2-beta.1, but not v2.0.2 or 2.0.
const re2::RE2& regex_version() {
    static const RE2& patron = *new RE2(R"(^\d{1,4}\.\d{1,4}\.\d{1,4}(-beta\.\d{1,4})?$)");
    return patron;
}

// A failed removal goes unnoticed, so callers close their own handle on the file first: on Windows
// an open handle can prevent deletion.
Fallo borrar_sin_error(const std::filesystem::path& ruta, std::string texto) {
    std::error_code error;
    std::filesystem::remove(ruta, error);
    return Fallo{std::move(texto)};
}

// The options are taken by value, so they live in the coroutine's frame across every suspension.
asio::awaitable<Hecho> buscar_actualizacion(OpcionesBusqueda opciones) {
    const bool beta = es_tester() && ajuste_bool("versionesPrueba");
    const std::string canal = beta ? "beta" : "latest";

    auto leida = co_await leer_descripcion(canal, beta);
    if (!leida) co_return Fallo{leida.fallo()};
    const Descripcion descripcion = *std::move(leida);
    const std::string& version_nueva = descripcion.version;
    const std::string& nombre = descripcion.ruta;

    const auto nueva = es_mas_nueva(version_nueva);
    if (!nueva) co_return Fallo{nueva.fallo()};
    if (!*nueva) {
        // An installer prepared earlier is dropped too, since the channel no longer offers
        // anything newer. A description that could not be read returns above and leaves it in
        // place.
        descartar_instalador();
        emitir_actualizacion(Json{{"estado", "al-dia"}});
        co_return Hecho();
    }

    // The answer is copied out, so the lock is not held while events are sent or the coroutine is
    // suspended.
    bool ya_preparada = false;
    {
        auto& ranura = instalador_pendiente();
        std::lock_guard bloqueo(ranura.cerrojo);
        ya_preparada = ranura.contenido && ranura.contenido->version == version_nueva;
    }
    if (ya_preparada) {
        emitir_actualizacion(Json{{"estado", "lista"}, {"version", version_nueva}});
        co_return Hecho();
    }
    descartar_instalador();
    emitir_actualizacion(Json{{"estado", "descargando"}, {"version", version_nueva}, {"porcentaje", 0}});

    const auto carpeta = carpeta_actualizacion();
    std::error_code error;
    std::filesystem::create_directories(carpeta, error);
    if (error) co_return Fallo{error.message()};
    const auto final = carpeta / nombre;
    // In the same folder as the final file, so the later rename stays within one file system.
    const auto parcial = carpeta / (nombre + ".parcial");
    // Before the first byte: a size nobody's installer has, or more than the disk holds.
    if (descripcion.tamano > tope_instalador)
        co_return Fallo{canal + ".yml dice que el instalador mide " + std::to_string(descripcion.tamano) + ", más de " +
                        std::to_string(tope_instalador)};
    const auto libre = opciones.espacio_libre ? opciones.espacio_libre(carpeta) : plataforma::espacio_libre(carpeta);
    if (!libre) co_return Fallo{libre.fallo()};
    // The text a write to a full disk would have given, but before anything is written.
    if (*libre < descripcion.tamano) co_return Fallo{std::make_error_code(std::errc::no_space_on_device).message()};

    // Both callbacks and this coroutine share ownership, so the object lasts until the last of
    // them lets go.
    auto bajada = std::make_shared<Bajada>(nombre, parcial, descripcion.tamano);
    ReceptorDescarga receptor{[bajada](long estado) { return bajada->empezar(estado); },
                              [bajada](std::string_view trozo) { return bajada->recibir(trozo); }};
    auto peticion = peticion_descarga(nombre, beta);
    const auto resultado = co_await descargar_en_bloqueo(cliente_http(), std::move(peticion), std::move(receptor),
                                                         opciones.espera_pieza);
    // Everything received is hashed and written before anything is looked at.
    if (bajada->volcado)
        if (const auto escrito = bajada->volcado->terminar(); !escrito && resultado.fin == ResultadoDescarga::Fin::completa)
            bajada->fallo = escrito.fallo();
    if (resultado.fin != ResultadoDescarga::Fin::completa || bajada->fallo) {
        // Nothing half-written stays behind, whatever stopped the transfer.
        const bool creado = bajada->archivo.abierto();
        bajada->archivo.cerrar();
        // The reason recorded by Bajada wins, because it explains why the transfer stopped; the
        // general text and the transfer's own error are for when there is none.
        std::string fallo = bajada->fallo                                         ? std::move(*bajada->fallo)
                            : resultado.fin == ResultadoDescarga::Fin::parada ? "la descarga se ha parado"
                                                                               : resultado.error;
        co_return creado ? borrar_sin_error(parcial, std::move(fallo)) : Fallo{std::move(fallo)};
    }

    if (const auto volcado = bajada->archivo.volcar(); !volcado) co_return Fallo{volcado.fallo()};
    // Can be read now because volcado->terminar() has already run; before that, pieces could still
    // be missing from the digest.
    const auto digesto = bajada->suma.terminar();
    const std::string hex = hexadecimal(digesto);
    const std::string base64 = codificar_base64(digesto);
    bajada->archivo.cerrar();

    // recibir has already refused any excess, so what fails here is a short file, such as 900
    // bytes of 1000.
    if (bajada->recibidos != descripcion.tamano)
        co_return borrar_sin_error(parcial, "el instalador mide " + std::to_string(bajada->recibidos) + ", no " +
                                                std::to_string(descripcion.tamano));
    if (base64 != descripcion.sha512) co_return borrar_sin_error(parcial, "el instalador no suma lo que dice el .yml");

    // Still on the partial file: the final name is given after size, digest and signature have all
    // passed. Version and digest go in together, so a signature made for another version's message
    // does not match.
    if (auto firmado = co_await comprobar_firma(nombre, beta, version_nueva, hex, parcial, opciones.claves); !firmado)
        co_return firmado;

    // An error from this removal is overwritten by the rename, whose outcome alone decides.
    std::filesystem::remove(final, error);
    std::filesystem::rename(parcial, final, error);
    if (error) co_return Fallo{error.message()};
    plataforma::ArchivoRetenido archivo;
    if (const auto abierto = archivo.abrir(final); !abierto) co_return Fallo{abierto.fallo()};
    // What is held, and later started, is the sealed copy: its own bytes are hashed.
    if (const auto sellado = archivo.sellar(); !sellado) co_return Fallo{sellado.fallo()};
    // The earlier digest covered the bytes as they arrived; this one covers what the held handle
    // reads after the file was closed, renamed and reopened.
    const auto releida = releer(archivo);
    if (!releida) co_return Fallo{releida.fallo()};
    if (codificar_base64(*releida) != descripcion.sha512) {
        archivo.cerrar();
        co_return borrar_sin_error(final, "el instalador ha cambiado después de comprobarlo");
    }

    {
        // Declared before the lock and therefore destroyed after it: a replaced installer closes
        // its file with the slot already unlocked.
        std::optional<InstaladorPendiente> anterior;
        auto& ranura = instalador_pendiente();
        std::lock_guard bloqueo(ranura.cerrojo);
        // The open handle moves into the slot with the path, so the file stays held after this
        // coroutine ends.
        anterior = std::exchange(ranura.contenido, InstaladorPendiente{final, version_nueva, std::move(archivo)});
    }
    escribir_log("actualización " + version_nueva + " lista");
    emitir_actualizacion(Json{{"estado", "lista"}, {"version", version_nueva}});
    // With the window visible, the event above is the only announcement.
    if (!ventana_visible()) avisar_actualizado("La versión " + version_nueva + " se instalará al cerrar el launcher.");
    co_return Hecho();
}

}  // namespace tkvl

#include "cuenta/adjuntos.hpp"

#include "base/base64.hpp"
#include "base/gzip.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/sistema.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

namespace tkvl {
namespace {

constexpr std::uint64_t ventana_log = 2'097'152;
constexpr std::size_t limite_volcado = 8'388'608;
constexpr std::int64_t edad_volcado = 2'592'000'000'000LL;  // 72 hours in 100 ns
// FiveM's dumps are minidumps of tens of MB at most; a larger file is left out unread.
constexpr std::uint64_t limite_lectura_volcado = 1ull << 30;

// Only what was picked in FiveM's own folder is read: a link there is never followed to
// a file elsewhere.
constexpr auto sin_enlaces = plataforma::Enlaces::rechazar;

// The very file that was picked, from the folder it was listed in.
Resultado<plataforma::ArchivoExterno> abrir_elegido(const ArchivoReciente& elegido) {
    return plataforma::ArchivoExterno::abrir_listado(elegido.ruta.parent_path(), elegido.ruta.filename(),
                                                     elegido.identidad);
}

void anadir(AdjuntosReporte& adjuntos, const char* clase, const ArchivoReciente& archivo,
            const std::vector<std::uint8_t>& gzip) {
    adjuntos.archivos.push_back(Json{{"nombre", archivo.nombre + ".gz"}, {"datos", codificar_base64(gzip)}});
    adjuntos.etiquetas.push_back(std::string(clase) + " " + archivo.nombre);
}

// Streamed: a dump costs at most the limit in memory.
std::optional<std::vector<std::uint8_t>> comprimir_volcado(const ArchivoReciente& volcado) {
    auto archivo = abrir_elegido(volcado);
    if (!archivo || archivo->tamano() > limite_lectura_volcado) return std::nullopt;
    std::uint64_t leidos = 0;
    const LectorBytes leer = [&](std::span<std::uint8_t> destino) -> std::optional<std::size_t> {
        const auto cuantos = archivo->leer(destino);
        if (!cuantos) return std::nullopt;
        // A dump still being written past the limit is left out too.
        leidos += *cuantos;
        if (leidos > limite_lectura_volcado) return std::nullopt;
        return *cuantos;
    };
    return comprimir_gzip_acotado(leer, limite_volcado);
}

constexpr std::int64_t sin_reloj_fijo = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> reloj_fijo{sin_reloj_fijo};

bool reciente(const ArchivoReciente& volcado) {
    const auto fijo = reloj_fijo.load();
    const auto ahora = fijo != sin_reloj_fijo ? fijo : static_cast<std::int64_t>(plataforma::reloj_unidades_1601());
    return volcado.modificado > ahora || ahora - volcado.modificado < edad_volcado;
}

}  // namespace

const RE2& regex_log_citizenfx() {
    static const RE2& patron = *new RE2(R"((?i)^CitizenFX.*\.log$)");
    return patron;
}

const RE2& regex_volcado() {
    static const RE2& patron = *new RE2(R"((?i)\.dmp$)");
    return patron;
}

std::optional<std::vector<std::uint8_t>> leer_final_log(const ArchivoReciente& log) {
    const auto ventana = std::min(log.tamano, ventana_log);
    auto archivo = abrir_elegido(log);
    if (!archivo) return std::nullopt;
    auto bytes = archivo->leer_en(log.tamano - ventana, static_cast<std::size_t>(ventana));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

AdjuntosReporte adjuntos_reporte(bool log, bool crash) {
    AdjuntosReporte adjuntos;
    const auto carpeta = carpeta_fivem();
    if (!carpeta) return adjuntos;
    if (log) {
        if (const auto elegido = archivo_mas_reciente(*carpeta / "logs", regex_log_citizenfx(), sin_enlaces)) {
            if (const auto bytes = leer_final_log(*elegido)) anadir(adjuntos, "log", *elegido, comprimir_gzip(*bytes));
        }
    }
    if (crash) {
        if (const auto elegido = archivo_mas_reciente(*carpeta / "crashes", regex_volcado(), sin_enlaces); elegido && reciente(*elegido)) {
            if (const auto gzip = comprimir_volcado(*elegido)) anadir(adjuntos, "crash", *elegido, *gzip);
        }
    }
    return adjuntos;
}

void fijar_reloj_adjuntos(std::optional<std::int64_t> ahora) { reloj_fijo = ahora.value_or(sin_reloj_fijo); }

}  // namespace tkvl

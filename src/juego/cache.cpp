/*
 * Deletes FiveM's cache folders and turns the outcome into the page's reply. The coroutine finds
 * the installation, refuses while FiveM is open, and then hands the blocking loop to the pool. The
 * loop reports bytes freed and folders left, and those two numbers decide between success, partial
 * success and failure.
 */
#include "juego/cache.hpp"

#include "base/tareas.hpp"
#include "compartido/fivem.hpp"

#include <array>
#include <exception>
#include <thread>
#include <utility>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::array carpetas_cache = {"cache", "server-cache", "server-cache-priv"};
constexpr std::array esperas = {100ms, 200ms, 300ms};

bool existe(const fs::path& ruta) {
    // Any lookup error counts as absent, so a folder that cannot be examined is skipped by the
    // loop instead of being reported as a failure.
    std::error_code error;
    (void)fs::status(ruta, error);
    return !error;
}

}  // namespace

PasosLimpieza pasos_limpieza_reales() {
    return {
        // remove_all looks at each entry without following links: a link goes as a link.
        [](const fs::path& ruta) {
            std::error_code error;
            fs::remove_all(ruta, error);
            return !error;
        },
        [](std::chrono::milliseconds tiempo) { std::this_thread::sleep_for(tiempo); },
    };
}

ResultadoLimpieza limpiar_cache_fivem(fs::path carpeta, const PasosLimpieza& pasos) {
    ResultadoLimpieza resultado;
    for (const char* nombre : carpetas_cache) {
        const auto ruta = carpeta / "data" / nombre;
        if (!existe(ruta)) continue;
        // Measured before the removal, because afterwards there is nothing left to measure.
        const auto tamano = tamano_carpeta(ruta);
        bool quitada = false;
        for (const auto espera : esperas) {
            // A removal that reports failure still counts when the folder is gone. Otherwise it is
            // tried up to three times, with longer waits each time.
            if (pasos.quitar(ruta) || !existe(ruta)) {
                quitada = true;
                break;
            }
            pasos.dormir(espera);
        }
        if (quitada) resultado.liberados += tamano;
        else ++resultado.fallos;
    }
    return resultado;
}

asio::awaitable<Json> limpiar_fivem(PasosLimpieza pasos) {
    auto carpeta = carpeta_fivem();
    if (!carpeta) co_return plataforma::respuesta_fallo("No encontramos la carpeta de FiveM en este ordenador.");
    if (co_await fivem_abierto()) co_return plataforma::respuesta_fallo("Cierra FiveM antes de limpiar la caché.");

    // Work that ends without a result counts as one folder that stayed.
    auto limpiar = [c = std::move(*carpeta), p = std::move(pasos)]() mutable noexcept {
        try {
            return limpiar_cache_fivem(std::move(c), p);
        } catch (const std::exception&) {
            return ResultadoLimpieza{0, 1};
        }
    };
    const auto resultado = co_await en_bloqueo_soltable(std::move(limpiar));
    // With 500 bytes freed and one folder left, the reply is ok with `parcial` true; with no cache
    // folder present it is ok with 0 bytes. Only a failure with nothing freed is refused.
    if (resultado.fallos == 0 || resultado.liberados > 0)
        co_return Json{{"ok", true}, {"bytes", resultado.liberados}, {"parcial", resultado.fallos > 0}};
    co_return plataforma::respuesta_fallo(
        "Windows no ha dejado borrar la caché. Cierra FiveM del todo (también junto al reloj) y prueba otra vez.");
}

asio::awaitable<void> fivem_limpiar(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    respuesta->responder(co_await limpiar_fivem());
}

}  // namespace tkvl

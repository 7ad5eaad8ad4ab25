#include "actualizador/estado.hpp"

#include "base/tareas.hpp"
#include "nucleo/comun.hpp"

#include <asio/steady_timer.hpp>

#include <atomic>
#include <mutex>

namespace tkvl {
namespace {

std::atomic<bool> en_curso{false};

// Clears the flag however the check ends.
struct FinComprobacion {
    ~FinComprobacion() { en_curso.exchange(false); }
};

}  // namespace

void iniciar_actualizacion() {
    if (!instalado()) return;
    if (en_curso.exchange(true)) return;
    lanzar_tarea(tarea_actualizacion());
}

bool comprobacion_en_curso() { return en_curso.load(); }

asio::awaitable<void> tarea_actualizacion(OpcionesBusqueda opciones) {
    const FinComprobacion fin;
    const auto hecho = co_await buscar_actualizacion(std::move(opciones));
    if (hecho) co_return;
    escribir_log("actualización: " + hecho.fallo());
    descartar_instalador();
    std::error_code error;
    std::filesystem::remove_all(carpeta_actualizacion(), error);
    emitir_actualizacion(Json{{"estado", "manual"}});
}

asio::awaitable<void> tarea_actualizacion() { co_await tarea_actualizacion(opciones_busqueda()); }

std::filesystem::path carpeta_actualizacion() { return carpeta_local() / "tkvl-launcher-actualizacion"; }

asio::awaitable<void> bucle_actualizacion(std::chrono::milliseconds periodo) {
    asio::steady_timer reloj(co_await asio::this_coro::executor);
    while (true) {
        reloj.expires_after(periodo);
        co_await reloj.async_wait(asio::use_awaitable);
        if (estado_actualizacion({"al-dia", "manual"})) iniciar_actualizacion();
    }
}

RanuraInstalador& instalador_pendiente() {
    static RanuraInstalador& ranura = *new RanuraInstalador;
    return ranura;
}

std::optional<InstaladorPendiente> tomar_instalador() {
    auto& ranura = instalador_pendiente();
    std::lock_guard bloqueo(ranura.cerrojo);
    return std::exchange(ranura.contenido, std::nullopt);
}

void descartar_instalador() {
    auto pendiente = tomar_instalador();
    if (!pendiente) return;
    pendiente->archivo.cerrar();
    std::error_code error;
    std::filesystem::remove(pendiente->ruta, error);
}

}  // namespace tkvl

#include "plataforma/linux/shell/hilo.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace tkvl::plataforma::gtk {
namespace {

std::atomic<std::thread::id> hilo_principal{};
std::atomic<bool> fin_bucle{false};

gboolean ejecutar_trabajo(gpointer datos) noexcept {
    auto* trabajo = static_cast<std::function<void()>*>(datos);
    borde("trabajo del hilo principal", [&] { (*trabajo)(); });
    return G_SOURCE_REMOVE;
}

void liberar_trabajo(gpointer datos) noexcept { delete static_cast<std::function<void()>*>(datos); }

}  // namespace

void fijar_hilo_principal() { hilo_principal.store(std::this_thread::get_id()); }

bool en_hilo_principal_ya() { return hilo_principal.load() == std::this_thread::get_id(); }

void marcar_fin_bucle() { fin_bucle.store(true); }

bool encolar_en_principal(std::function<void()> trabajo) {
    if (fin_bucle.load() || !trabajo) return false;
    auto* caja = new std::function<void()>(std::move(trabajo));
    // An idle source is always deferred, also from the main thread: no re-entry.
    g_idle_add_full(G_PRIORITY_DEFAULT, ejecutar_trabajo, caja, liberar_trabajo);
    return true;
}

}  // namespace tkvl::plataforma::gtk

// Links opened by the handler of their scheme on Linux: GIO's default application for
// "x-scheme-handler/<scheme>", the same association that tells whether FiveM is installed.
#include "plataforma/lanzamiento.hpp"

#include "plataforma/sistema.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tkvl::plataforma {
namespace {

// Runs in the new process before its program: a session of its own, as Windows starts
// it detached, so that a signal to the launcher's group or session never reaches the game.
void sesion_propia(gpointer) { ::setsid(); }

}  // namespace

std::filesystem::path carpeta_windows() {
    if (auto valor = variable_entorno("SystemRoot")) return std::filesystem::path(*valor);
    return std::filesystem::path("C:\\Windows");
}

Hecho abrir_con_programa_registrado(std::string_view enlace) {
    const std::string copia(enlace);
    std::unique_ptr<char, decltype(&g_free)> esquema(g_uri_parse_scheme(copia.c_str()), g_free);
    if (!esquema) return Fallo{"el enlace no tiene esquema"};
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> aplicacion(
        g_app_info_get_default_for_uri_scheme(esquema.get()), g_object_unref);
    if (!aplicacion) return Fallo{"ningún programa abre los enlaces " + std::string(esquema.get()) + ":"};
    GList uris{const_cast<char*>(copia.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    // GIO spawns it reparented and reaped by the system, so nobody waits for it.
    const gboolean hecho =
        G_IS_DESKTOP_APP_INFO(aplicacion.get())
            ? g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(aplicacion.get()), &uris, nullptr,
                                                        G_SPAWN_SEARCH_PATH, sesion_propia, nullptr, nullptr, nullptr,
                                                        &error)
            : g_app_info_launch_uris(aplicacion.get(), &uris, nullptr, &error);
    if (hecho) return {};
    Fallo fallo{error ? error->message : "no se ha podido iniciar el programa"};
    if (error) g_error_free(error);
    return fallo;
}

}  // namespace tkvl::plataforma

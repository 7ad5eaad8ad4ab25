// Links opened by the handler of their scheme on Linux: GIO's default application for
// "x-scheme-handler/<scheme>", the same association that tells whether FiveM is installed.
#include "plataforma/lanzamiento.hpp"

#include "plataforma/sistema.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace tkvl::plataforma {

std::filesystem::path carpeta_windows() {
    if (auto valor = variable_entorno("SystemRoot")) return std::filesystem::path(*valor);
    return std::filesystem::path("C:\\Windows");
}

bool abrir_con_programa_registrado(std::string_view enlace) {
    const std::string copia(enlace);
    std::unique_ptr<char, decltype(&g_free)> esquema(g_uri_parse_scheme(copia.c_str()), g_free);
    if (!esquema) return false;
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> aplicacion(
        g_app_info_get_default_for_uri_scheme(esquema.get()), g_object_unref);
    if (!aplicacion) return false;
    GList uris{const_cast<char*>(copia.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    // GIO spawns it detached (reparented, reaped by the system), so nobody waits for it.
    const gboolean hecho = g_app_info_launch_uris(aplicacion.get(), &uris, nullptr, &error);
    if (error) g_error_free(error);
    return hecho;
}

}  // namespace tkvl::plataforma

// Protocol associations on Linux: GIO's default handler for "x-scheme-handler/<scheme>".
#include "plataforma/asociacion.hpp"

#include <gio/gio.h>

#include <memory>

namespace tkvl::plataforma {

// Asks GIO for the scheme's default application and returns one of its texts; no handler and a
// handler lacking that text both give nullopt.
std::optional<std::string> consultar_asociacion(std::string_view esquema, DatoAsociacion dato) {
    // GIO takes a null-terminated string, which a string_view does not promise.
    const std::string copia(esquema);
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> aplicacion(
        g_app_info_get_default_for_uri_scheme(copia.c_str()), g_object_unref);
    if (!aplicacion) return std::nullopt;
    const char* texto = dato == DatoAsociacion::nombre ? g_app_info_get_name(aplicacion.get())
                                                       : g_app_info_get_commandline(aplicacion.get());
    if (!texto) return std::nullopt;
    // Copied because the application object owns the text and is released on return.
    return std::string(texto);
}

}  // namespace tkvl::plataforma

// The shell's "open" on Linux: GIO's default handler for the URL or the path.
#include "plataforma/sistema.hpp"

#include "plataforma/archivo.hpp"
#include "plataforma/linux/sistema/error.hpp"

#include <fcntl.h>
#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tkvl::plataforma {
namespace {

Hecho lanzar_uri(const char* uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
    Fallo fallo{error ? error->message : "no se ha podido abrir"};
    if (error) g_error_free(error);
    return fallo;
}

}  // namespace

Hecho abrir_carpeta_con_sistema(const std::filesystem::path& carpeta) {
    // A link to a folder counts as that folder; anything else at the name fails here. No
    // right to list it is needed, as none is to show it.
    const Descriptor fd(::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.abierto()) return Fallo{error_sistema()};
    // Chosen for the type of what was opened, not for what the name holds when the
    // program is started: a file put there is never given to the program for files.
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> programa(
        g_app_info_get_default_for_type("inode/directory", FALSE), g_object_unref);
    if (!programa) return Fallo{"no hay programa para carpetas"};
    std::unique_ptr<GFile, decltype(&g_object_unref)> archivo(g_file_new_for_path(carpeta.c_str()), g_object_unref);
    GList lista{archivo.get(), nullptr, nullptr};
    GError* error = nullptr;
    if (g_app_info_launch(programa.get(), &lista, nullptr, &error)) return {};
    Fallo fallo{error ? error->message : "no se ha podido abrir"};
    if (error) g_error_free(error);
    return fallo;
}

Hecho abrir_con_sistema(std::string_view texto) {
    const std::string copia(texto);
    std::unique_ptr<char, decltype(&g_free)> esquema(g_uri_parse_scheme(copia.c_str()), g_free);
    // A one-letter "scheme" would be a drive letter; anything else with a scheme is a URL.
    if (esquema && std::string_view(esquema.get()).size() > 1 && std::string_view(esquema.get()) != "file")
        return lanzar_uri(copia.c_str());

    std::unique_ptr<GFile, decltype(&g_object_unref)> archivo(
        esquema ? g_file_new_for_uri(copia.c_str()) : g_file_new_for_path(copia.c_str()), g_object_unref);
    if (!g_file_query_exists(archivo.get(), nullptr)) return Fallo{"no existe"};
    std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(archivo.get()), g_free);
    return lanzar_uri(uri.get());
}

}  // namespace tkvl::plataforma

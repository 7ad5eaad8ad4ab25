/*
 * Lists what lies in FiveM's mods and plugins folders, marks the entries worth a look, and opens a
 * few known folders for the page. The check walks both folders into one shared `Revision`,
 * classifying entries by name alone, and runs on the blocking pool because it touches the disk.
 * Opening a folder is answered directly, and only for names on a fixed list.
 */
#include "juego/mods.hpp"

#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "compartido/fivem.hpp"
#include "plataforma/comando.hpp"
#include "nucleo/comun.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <optional>

namespace tkvl {
namespace {

namespace fs = std::filesystem;

// The requested name must equal one of these exactly, so the page cannot reach another folder
// through a path or a parent reference.
constexpr std::array carpetas_abribles = {"mods", "plugins", "logs", "crashes"};

// A player keeps a few dozen things there; past this many entries the reply stops
// listing, so the reply and the page stay small whatever the folders hold, while the
// counts still cover every entry.
constexpr std::size_t entradas_listadas = 500;

struct Revision {
    Json archivos = Json::array();
    std::uint64_t total = 0;    // every entry found, listed or not
    std::uint64_t revisar = 0;  // of those, the ones of kind "riesgo" or "aviso"
};

// The order of the tests decides. In mods only .rpf stands out, as "aviso". Elsewhere the graphics
// pattern comes before the extensions, so dxgi.dll is "visual" while other.dll is "riesgo".
// Folders are classified by name in the same way.
const char* tipo_de(std::string_view carpeta, const std::string& nombre) {
    const auto extension = extension_de(nombre);
    if (carpeta == "mods") return extension == ".rpf" ? "aviso" : "info";
    if (RE2::PartialMatch(nombre, regex_mods_visuales())) return "visual";
    for (const char* riesgo : {".asi", ".dll", ".exe"})
        if (extension == riesgo) return "riesgo";
    return "info";
}

void listar(const fs::path& raiz, const char* carpeta, Revision& revision) {
    std::error_code error;
    fs::directory_iterator entradas(raiz / carpeta, error);
    // A folder that is missing or cannot be opened adds nothing, and the check goes on with the
    // next one.
    if (error) return;
    for (const fs::directory_iterator fin; entradas != fin; entradas.increment(error)) {
        if (error) break;
        const auto& ruta = entradas->path();
        std::string nombre = utf8_con_reemplazo(ruta.filename().string());
        std::error_code fallo;
        const auto estado = fs::status(ruta, fallo);  // links followed
        // An entry whose state cannot be read, such as a link to something that is gone, is left
        // out of the list and of the counts.
        if (fallo) continue;
        const bool es_carpeta = fs::is_directory(estado);
        // Stays null for a folder, so the page can tell "no size" from a size of 0, which is what
        // an entry that is neither folder nor regular file gets.
        Json bytes;
        if (!es_carpeta) {
            const auto tamano = fs::is_regular_file(estado) ? fs::file_size(ruta, fallo) : 0;
            if (fallo) continue;
            bytes = tamano;
        }
        const char* tipo = tipo_de(carpeta, nombre);
        ++revision.total;
        if (std::string_view(tipo) == "riesgo" || std::string_view(tipo) == "aviso") ++revision.revisar;
        // Tested after the counting, and the limit is shared by both folders: 450 entries in mods
        // and 100 in plugins give 500 listed and a total of 550.
        if (revision.archivos.size() >= entradas_listadas) continue;
        revision.archivos.push_back(
            Json{{"nombre", std::move(nombre)}, {"carpeta", carpeta}, {"tipo", tipo}, {"bytes", std::move(bytes)},
                 {"esCarpeta", es_carpeta}});
    }
}

}  // namespace

const RE2& regex_mods_visuales() {
    // Allocated and never freed, so a check still running while the process ends does not meet a
    // destroyed pattern.
    static const RE2& patron =
        *new RE2(R"((?i)^(reshade|dxgi|d3d11|d3d9|enb|opengl32|reshade-shaders|.*\.ini$|.*\.fx$|.*\.fxh$|.*preset.*))");
    return patron;
}

std::string extension_de(std::string_view nombre) {
    const auto punto = nombre.rfind('.');
    // Map.v2.RPF gives .rpf, while .ini gives nothing because its only dot leads.
    if (punto == std::string_view::npos || punto == 0) return {};
    std::string extension(nombre.substr(punto));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

Json revisar_mods() {
    const auto carpeta = carpeta_fivem();
    if (!carpeta) return plataforma::respuesta_fallo("No encontramos la carpeta de FiveM en este ordenador.");
    Revision revision;
    for (const char* nombre : {"mods", "plugins"}) listar(*carpeta, nombre, revision);
    return Json{{"ok", true},
                {"carpeta", utf8_con_reemplazo(carpeta->string())},
                {"archivos", std::move(revision.archivos)},
                {"total", revision.total},
                {"revisar", revision.revisar}};
}

asio::awaitable<void> fivem_mods(std::shared_ptr<plataforma::CanalRespuesta> respuesta) {
    // The lambda is noexcept, so an exception leaving it would end the process. Standard
    // exceptions become an empty result, which is answered below as a failed check.
    auto revisar = []() noexcept -> std::optional<Json> {
        try {
            return revisar_mods();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    auto respuesta_scan = co_await en_bloqueo_soltable(std::move(revisar));
    if (!respuesta_scan) respuesta_scan = plataforma::respuesta_fallo("No se han podido revisar las carpetas.");
    respuesta->responder(std::move(*respuesta_scan));
}

void fivem_carpeta(const plataforma::LlamadaComando& llamada) {
    const auto cual = leer_argumento(llamada, "cual");
    if (!cual) return;
    const auto abrir = [&]() {
        if (!cual->is_string()) return false;
        const auto carpeta = carpeta_fivem();
        if (!carpeta) return false;
        const auto& nombre = cual->get_ref<const std::string&>();
        if (std::find(carpetas_abribles.begin(), carpetas_abribles.end(), nombre) == carpetas_abribles.end())
            return false;
        // Only a folder: a file with its name would be handed to the program for that file.
        return abrir_carpeta_con_sistema(*carpeta / nombre).ok();
    };
    llamada.respuesta->responder(abrir());
}

}  // namespace tkvl

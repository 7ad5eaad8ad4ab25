/*
 * Finds the local FiveM client and reports on it without changing it. Installation is judged from
 * the protocol's handler, its registered command and the executable on disk; whether it runs is
 * judged by matching the system's process list against a pattern. Log lookup goes from the
 * client's folder to a general search for the newest file that fits a pattern. Failed lookups give
 * none, false or zero instead of an error.
 */
#include "compartido/fivem.hpp"

#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/asociacion.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/registro.hpp"
#include "plataforma/sistema.hpp"

#include <chrono>

namespace tkvl {
namespace {

constexpr std::chrono::seconds limite_lista_procesos{8};

bool hay_localappdata() { return plataforma::variable_entorno("LOCALAPPDATA").has_value(); }

std::filesystem::path carpeta_base_fivem() { return carpeta_local() / "FiveM"; }

bool protocolo_registrado() {
    for (const auto dato : {plataforma::DatoAsociacion::nombre, plataforma::DatoAsociacion::comando}) {
        const auto texto = plataforma::consultar_asociacion("fivem", dato);
        // Either text is enough: a handler may have a name without a command, or the reverse.
        if (texto && !texto->empty()) return true;
    }
    return false;
}

bool comando_registrado() {
    const auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::clases, "fivem\\shell\\open\\command", false);
    if (!apertura) return false;
    auto valor = (*apertura)->leer_texto("");
    if (!valor) return false;
    while (!valor->empty() && valor->back() == '\0') valor->pop_back();
    // With trailing NULs removed first, a command made up only of blanks or NULs counts as not
    // registered.
    return valor->find_first_not_of(" \t\r\n\v\f") != std::string::npos;
}

bool lista_muestra_fivem() {
    plataforma::OrdenProceso orden;
    orden.programa = "tasklist";
    orden.argumentos = {"/FO", "CSV", "/NH"};
    orden.capturar_salida = true;
    orden.limite = limite_lista_procesos;
    const auto resultado = plataforma::ejecutar(orden);
    // A listing that timed out or ended with an error code is not searched, even if it left some
    // output.
    if (!resultado || resultado->agotado || resultado->codigo != 0) return false;
    return salida_muestra_fivem(resultado->salida);
}

}  // namespace

bool salida_muestra_fivem(std::string_view salida) {
    // The output may hold bytes that are not UTF-8, while the pattern is matched as UTF-8, so they
    // are replaced first.
    return RE2::PartialMatch(utf8_con_reemplazo(salida), regex_proceso_fivem());
}

// Never destroyed: a listing abandoned by its caller may still be matching at exit.
const RE2& regex_proceso_fivem() {
    // The quotes are part of the match and tie it to a whole CSV field: "FiveM_b1_GTAProcess.exe"
    // fits, with "_b1" and "_GTAProcess" taken by the two optional groups, but "MyFiveM.exe" does
    // not, since its quote is not directly before FiveM.
    static const RE2& patron = *new RE2(
        R"re((?i)"FiveM(_[A-Za-z0-9]+)?(_GTAProcess|_ChromeBrowser|_SteamChild)?\.exe"|"FiveM\.exe")re");
    return patron;
}

const RE2& regex_log_fivem() {
    // The anchors matter because the search uses PartialMatch: without "$",
    // "CitizenFX_log_1.log.bak" would also pass.
    static const RE2& patron = *new RE2(R"((?i)^CitizenFX_log_.*\.log$)");
    return patron;
}

std::optional<std::filesystem::path> carpeta_fivem() {
    if (!hay_localappdata()) return std::nullopt;
    auto ruta = carpeta_base_fivem() / "FiveM.app";
    std::error_code error;
    if (!std::filesystem::is_directory(ruta, error)) return std::nullopt;
    return ruta;
}

std::optional<std::filesystem::path> exe_fivem() {
    if (!hay_localappdata()) return std::nullopt;
    for (auto candidato : {carpeta_base_fivem() / "FiveM.exe", carpeta_base_fivem() / "FiveM.app" / "FiveM.exe"}) {
        std::error_code error;
        // The error_code overload does not throw, so a path that can't be checked just moves on to
        // the next candidate.
        if (std::filesystem::exists(candidato, error)) return candidato;
    }
    return std::nullopt;
}

// Evaluated left to right: the registry key is opened only when the association gives nothing, and
// the disk is checked last.
bool fivem_instalado() { return protocolo_registrado() || comando_registrado() || exe_fivem().has_value(); }

std::optional<ArchivoReciente> archivo_mas_reciente(const std::filesystem::path& carpeta, const RE2& patron,
                                                    plataforma::Enlaces enlaces) {
    const auto entradas = plataforma::listar_carpeta(carpeta, enlaces);
    if (!entradas) return std::nullopt;
    std::optional<ArchivoReciente> elegido;
    for (const auto& entrada : *entradas) {
        if (!entrada.regular) continue;
        // A second name of a file is as foreign as a link to it.
        if (enlaces == plataforma::Enlaces::rechazar && entrada.nombres != 1) continue;
        // The converted name serves matching and display only. The path is built from the entry's
        // own name, because a replaced character would point to another file.
        std::string nombre = utf8_con_reemplazo(entrada.nombre.string());
        if (!RE2::PartialMatch(nombre, patron)) continue;
        if (!elegido || entrada.modificado > elegido->modificado)
            elegido = ArchivoReciente{carpeta / entrada.nombre, std::move(nombre), entrada.modificado, entrada.tamano,
                                      entrada.identidad};
    }
    return elegido;
}

std::optional<ArchivoReciente> log_fivem_reciente() {
    const auto carpeta = carpeta_fivem();
    if (!carpeta) return std::nullopt;
    return archivo_mas_reciente(*carpeta / "logs", regex_log_fivem());
}

std::uint64_t tamano_carpeta(const std::filesystem::path& ruta) {
    std::error_code error;
    // symlink_status looks at the link itself, not its target, so a link back to a parent folder
    // can't make the recursion endless.
    const auto estado = std::filesystem::symlink_status(ruta, error);
    if (error) return 0;
    // A link's own entry holds no file data of its own.
    if (std::filesystem::is_symlink(estado)) return 0;
    if (!std::filesystem::is_directory(estado)) {
        if (!std::filesystem::is_regular_file(estado)) return 0;
        const auto tamano = std::filesystem::file_size(ruta, error);
        return error ? 0 : tamano;
    }
    std::uint64_t total = 0;
    std::filesystem::directory_iterator entradas(ruta, error);
    if (error) return 0;
    for (const std::filesystem::directory_iterator fin; entradas != fin; entradas.increment(error)) {
        if (error) break;
        // A subfolder that can't be read adds 0 and its siblings still count. Files of 10 and 20
        // bytes beside a subfolder holding 5 give 35.
        total += tamano_carpeta(entradas->path());
    }
    return total;
}

asio::awaitable<bool> fivem_abierto() {
    // The lambda captures nothing, so a listing that outlives an abandoned wait uses nothing from
    // this coroutine's frame.
    auto listar = [] { return lista_muestra_fivem(); };
    co_return co_await en_bloqueo_soltable(std::move(listar));
}

}  // namespace tkvl

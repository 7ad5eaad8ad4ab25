#include "nucleo/ajustes.hpp"

#include "base/incrustado.hpp"
#include "base/texto.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/registro.hpp"
#include "plataforma/sistema.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tkvl {
namespace {

std::mutex cerrojo_ajustes;

constexpr std::string_view bom = "\xEF\xBB\xBF";

Json::value_t clase(const Json& valor) {
    // Integers and floats are one kind: any number is accepted where the default is one.
    switch (valor.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return Json::value_t::number_float;
        default: return valor.type();
    }
}

}  // namespace

Ajustes ajustes_por_defecto() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/ajustes-por-defecto.json");
    auto defecto = leer_json(archivo ? archivo->datos : std::string_view());
    if (!defecto || !defecto->is_object()) {
        std::fputs("ajustes por defecto\n", stderr);
        std::abort();
    }
    return std::move(*defecto);
}

std::filesystem::path ruta_ajustes() { return carpeta_datos() / "ajustes.json"; }

Ajustes cargar_ajustes() {
    Ajustes ajustes = ajustes_por_defecto();
    const auto leido = plataforma::leer_archivo_externo(ruta_ajustes(), limite_archivo_ajustes);
    if (!leido) return ajustes;
    std::string_view texto = como_texto(*leido);
    if (!utf8_valido(texto)) return ajustes;
    while (texto.starts_with(bom)) texto.remove_prefix(bom.size());
    const auto documento = leer_json(texto);
    if (!documento || !documento->is_object()) return ajustes;
    for (const auto& [clave, valor] : documento->items()) ajustes[clave] = valor;
    return ajustes;
}

Ajustes leer_ajustes() {
    std::lock_guard bloqueo(cerrojo_ajustes);
    return cargar_ajustes();
}

bool ajuste_bool(std::string_view clave) {
    const Ajustes ajustes = leer_ajustes();
    const auto it = ajustes.find(std::string(clave));
    return it != ajustes.end() && it->is_boolean() && it->get<bool>();
}

Ajustes guardar_ajustes(const Json& cambios, std::optional<std::span<const std::string_view>> claves) {
    return guardar_ajustes_comprobando(cambios, claves).ajustes;
}

AjustesGuardados guardar_ajustes_comprobando(const Json& cambios,
                                             std::optional<std::span<const std::string_view>> claves) {
    std::lock_guard bloqueo(cerrojo_ajustes);
    const Ajustes defecto = ajustes_por_defecto();
    Ajustes ajustes = cargar_ajustes();

    std::vector<std::string> consideradas;
    if (claves) {
        for (auto clave : *claves) consideradas.emplace_back(clave);
    } else {
        for (const auto& [clave, valor] : defecto.items()) consideradas.push_back(clave);
    }
    if (cambios.is_object()) {
        for (const auto& clave : consideradas) {
            const auto cambio = cambios.find(clave);
            const auto base = defecto.find(clave);
            if (cambio == cambios.end() || base == defecto.end()) continue;
            if (!cambio->is_boolean() && !cambio->is_number() && !cambio->is_string()) continue;
            if (clase(*cambio) != clase(*base)) continue;
            ajustes[clave] = *cambio;
        }
    }

    std::error_code error;
    std::filesystem::create_directories(carpeta_datos(), error);
    // A file past the read bound would read back as the defaults and the next save would
    // write those over every choice: the file on disk is kept instead.
    const auto texto = imprimir_json(ajustes);
    if (texto.size() > limite_archivo_ajustes) return {std::move(ajustes), false};
    // Never in place: a cut-short file would read as the defaults and lose every choice.
    const bool guardado = plataforma::reemplazar_archivo(ruta_ajustes(), texto).ok();
    return {std::move(ajustes), guardado};
}

std::string texto_inicio_windows() { return "\"" + ruta_ejecutable().string() + "\" --oculto"; }

void sincronizar_inicio_windows(bool activado) {
    auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, true);
    if (!apertura) return;
    auto& clave = **apertura;
    const std::string nombre(identidad::identificador);
    if (activado) {
        // The stored text is UTF-8: a path that is not would be written changed, pointing
        // to no file.
        const auto texto = texto_inicio_windows();
        if (!utf8_valido(texto)) {
            escribir_log("arranque con Windows: la ruta del launcher no es texto UTF-8 válido");
            return;
        }
        const auto escrito = clave.escribir_texto(nombre, texto);
        if (!escrito) escribir_log("arranque con Windows: " + escrito.fallo());
    } else {
        // No entry to remove is what was asked for.
        const auto borrado = clave.borrar_valor(nombre);
        if (!borrado) escribir_log("arranque con Windows: " + borrado.fallo());
    }
}

}  // namespace tkvl

#include "cuenta/reporte.hpp"

#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "compartido/api.hpp"
#include "compartido/cuenta.hpp"
#include "compartido/fivem.hpp"
#include "compartido/sesion.hpp"
#include "cuenta/adjuntos.hpp"
#include "plataforma/comando.hpp"
#include "nucleo/comun.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace tkvl {
namespace {

constexpr std::size_t limite_titulo = 100;
constexpr std::size_t limite_texto = 2'900;

std::string texto_de(const Json& datos, const char* clave, std::size_t limite) {
    const Json& valor = miembro(datos, clave);
    if (!valor.is_string()) return {};
    return recortar_utf16(recortar_espacios_unicode(valor.get_ref<const std::string&>()), limite);
}

}  // namespace

std::string resumen_equipo(const plataforma::DatosEquipo& equipo, bool fivem, const std::vector<std::string>& etiquetas) {
    std::vector<std::string> partes;
    partes.push_back("Launcher " + version() + (instalado() ? "" : " portable"));
    partes.push_back(equipo.sistema.value_or("Windows 10.0."));
    // GiB to the nearest whole number, halves up.
    const std::uint64_t gib = 1ull << 30, memoria = equipo.memoria.value_or(0);
    partes.push_back(std::to_string(memoria / gib + (memoria % gib >= gib / 2 ? 1 : 0)) + " GB de RAM");
    if (equipo.procesador) {
        const auto nombre = recortar_espacios_unicode(*equipo.procesador);
        if (!nombre.empty()) partes.emplace_back(nombre);
    }
    partes.push_back(fivem ? "FiveM instalado" : "sin FiveM");
    std::string adjuntos;
    for (const auto& etiqueta : etiquetas) adjuntos += (adjuntos.empty() ? "adjunta " : ", ") + etiqueta;
    partes.push_back(adjuntos.empty() ? "sin adjuntos" : adjuntos);
    std::string resumen;
    for (const auto& parte : partes) resumen += (resumen.empty() ? "" : " \u00B7 ") + parte;
    return resumen;
}

asio::awaitable<Json> enviar_reporte(Json datos, std::chrono::milliseconds limite) {
    auto token = leer_sesion();
    if (!token) co_return plataforma::respuesta_fallo("Entra con Discord para mandar reportes.");
    auto titulo = texto_de(datos, "titulo", limite_titulo);
    auto texto = texto_de(datos, "texto", limite_texto);
    if (unidades_utf16(titulo) < 4) co_return plataforma::respuesta_fallo("Ponle un título que explique el fallo.");
    if (unidades_utf16(texto) < 10) co_return plataforma::respuesta_fallo("Cuenta un poco más qué ha pasado.");
    const bool log = es_verdadero(miembro(datos, "log"));
    const bool crash = es_verdadero(miembro(datos, "crash"));

    // Attachments that cannot be gathered at all leave the report without any.
    auto reunir = [log, crash]() noexcept {
        try {
            return adjuntos_reporte(log, crash);
        } catch (const std::exception&) {
            return AdjuntosReporte{};
        }
    };
    auto adjuntos = co_await en_bloqueo_soltable(std::move(reunir));
    auto equipo = resumen_equipo(plataforma::datos_equipo(), fivem_instalado(), adjuntos.etiquetas);
    Json cuerpo{{"titulo", std::move(titulo)},
                {"texto", std::move(texto)},
                {"equipo", std::move(equipo)},
                {"archivos", std::move(adjuntos.archivos)}};

    const auto respuesta =
        co_await pedir_api(true, "/api/launcher/reporte", std::move(token), std::move(cuerpo), limite);
    if (!respuesta) co_return plataforma::respuesta_fallo("No hay conexión con la web. Prueba en un rato.");
    if (respuesta->estado == 401) {
        guardar_sesion(std::nullopt);
        olvidar_cuenta();
    }
    if (es_verdadero(miembro(respuesta->cuerpo, "ok")))
        co_return Json{{"ok", true}, {"id", miembro(respuesta->cuerpo, "id")}, {"adjuntos", adjuntos.etiquetas}};
    if (const Json& error = miembro(respuesta->cuerpo, "error"); error.is_string())
        co_return plataforma::respuesta_fallo(error.get<std::string>());
    co_return plataforma::respuesta_fallo("No se ha podido mandar. Prueba en un rato.");
}

asio::awaitable<void> reporte(plataforma::LlamadaComando llamada) {
    auto datos = leer_argumento(llamada, "datos");
    if (!datos) co_return;
    llamada.respuesta->responder(co_await enviar_reporte(std::move(*datos)));
}

}  // namespace tkvl

#include "aplicacion/arranque.hpp"

#include "aplicacion/anterior.hpp"
#include "aplicacion/bandeja.hpp"
#include "aplicacion/eventos_ventana.hpp"
#include "aplicacion/tareas.hpp"
#include "base/incrustado.hpp"
#include "base/tareas.hpp"
#include "base/texto.hpp"
#include "comunidad/datos.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/registro.hpp"
#include "plataforma/sistema.hpp"


namespace tkvl {
namespace {

void escribir_icono(const std::filesystem::path& ruta) {
    std::error_code error;
    // Any entry of that name counts: an existing file is never replaced.
    if (std::filesystem::symlink_status(ruta, error).type() != std::filesystem::file_type::not_found) return;
    const auto icono = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/icono.png");
    if (!icono) return;
    std::filesystem::create_directories(ruta.parent_path(), error);
    // Whole or not at all: a cut-short picture would be kept for good. Without it the
    // notices only lack their picture.
    (void)plataforma::reemplazar_archivo(ruta, icono->datos);
}

void identidad_de_avisos() {
    const auto icono = carpeta_datos() / "icono.png";
    escribir_icono(icono);
    const std::string ruta = "Software\\Classes\\AppUserModelId\\" + std::string(identidad::identificador);
    auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, ruta, true);
    if (!apertura) return;
    // The notices show without their name and picture: nothing for the player to do.
    (void)(*apertura)->escribir_texto("DisplayName", identidad::producto);
    // A relative data folder has no full path while the working folder is gone.
    std::error_code error;
    const auto completa = std::filesystem::absolute(icono, error);
    if (error) return;
    // The stored text is UTF-8: a path that is not would be written changed, naming no file.
    if (!utf8_valido(completa.string())) {
        escribir_log("icono de los avisos: la ruta del icono no es texto UTF-8 válido");
        return;
    }
    (void)(*apertura)->escribir_texto("IconUri", completa.string());
}

void entrada_de_inicio() {
    std::optional<std::string> actual;
    if (auto apertura = plataforma::abrir_clave(plataforma::RaizRegistro::usuario, clave_run, false))
        actual = (*apertura)->leer_texto(identidad::identificador);
    const bool quiero = ajuste_bool("inicioWindows");
    const bool al_dia = quiero ? actual == texto_inicio_windows() : !actual.has_value();
    if (!al_dia) sincronizar_inicio_windows(quiero);
}

void crear_bandeja(plataforma::Aplicacion& aplicacion) {
    plataforma::ParametrosBandeja bandeja;
    bandeja.id = std::string(id_bandeja);
    bandeja.menu = construir_menu_bandeja();
    bandeja.tooltip = tooltip_bandeja();
    bandeja.al_menu = menu_bandeja;
    bandeja.al_clic = clic_bandeja;
    if (const auto hecho = aplicacion.crear_bandeja(std::move(bandeja)); !hecho)
        escribir_log("icono junto al reloj: " + hecho.fallo());
}

void lanzar_en_pool(const TareaArranque& tarea) { lanzar_tarea(tarea.crear()); }

}  // namespace

plataforma::ParametrosVentana parametros_principal() {
    plataforma::ParametrosVentana p;
    p.etiqueta = std::string(etiqueta_principal);
    p.titulo = std::string(identidad::producto);
    p.pagina = "index.html";
    p.ancho = 1240;
    p.alto = 760;
    p.ancho_minimo = 1040;
    p.alto_minimo = 640;
    p.decorada = false;
    p.visible = false;
    p.fondo[0] = 7;
    p.fondo[1] = 8;
    p.fondo[2] = 12;
    p.fondo[3] = 255;
    return p;
}

std::vector<TareaArranque> tareas_de_arranque() {
    return {
        {"inicio", [] { return tarea_inicio(); }},
        {"datos", [] { return tarea_datos_periodica(); }},
        {"primeras cargas 5", [] { return tarea_primeras_cargas(5); }},
        {"primeras cargas 12", [] { return tarea_primeras_cargas(12); }},
        {"primeras cargas 20", [] { return tarea_primeras_cargas(20); }},
        {"cuenta", [] { return tarea_cuenta_periodica(); }},
    };
}

void setup(bool oculto, std::shared_ptr<plataforma::Aplicacion> aplicacion, const LanzarTarea& lanzar) {
    fijar_app(std::move(aplicacion));
    auto& propia = app();

    // The session is read from the files that the clean-up removes.
    importar_sesion_vieja();
    borrar_restos_viejos();
    borrar_entrada_vieja();

    identidad_de_avisos();
    entrada_de_inicio();
    crear_bandeja(propia);
    al_refrescar_datos(refrescar_bandeja);

    if (const auto hecho = propia.crear_ventana(parametros_principal(), manejadores_principal(!oculto)); !hecho)
        escribir_log("no se ha podido abrir la ventana: " + hecho.fallo());

    for (const auto& tarea : tareas_de_arranque()) (lanzar ? lanzar : lanzar_en_pool)(tarea);
}

}  // namespace tkvl

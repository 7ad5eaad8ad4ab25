// The shell alone, with the real page, capability and policy, and a core that writes
// what reaches it to standard output: the end-to-end tests read those lines.
#include "nucleo/configuracion.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace tkvl;
using namespace tkvl::plataforma;

// Keeps lines whole when callbacks on different threads write at once.
std::mutex cerrojo_salida;
std::shared_ptr<Aplicacion> aplicacion;

// Flushes after each line: output to a pipe is otherwise held in a buffer, and a test waiting for
// a line would not see it in time.
void anotar(const std::string& linea) {
    std::lock_guard bloqueo(cerrojo_salida);
    std::printf("%s\n", linea.c_str());
    std::fflush(stdout);
}

// Writes the command down before acting on it, so commands that are then refused leave a line too.
// Names without a branch of their own are answered with null.
bool despachar(LlamadaComando llamada) {
    anotar("comando " + llamada.nombre + " " + json_compacto(llamada.argumentos));
    if (llamada.nombre == "datos") {
        // Answered from another thread, as the core's tasks do.
        std::thread([r = llamada.respuesta] { r->responder(Json{{"version", "2.0.1"}, {"ajustes", Json::object()}}); })
            .detach();
        return true;
    }
    if (llamada.nombre == "ventana") {
        // The type is checked before the text is taken, since get would throw on anything else:
        // {"accion": 5} gives an empty action, which matches none of those below and is still
        // answered.
        const auto accion = llamada.argumentos.value("accion", Json()).is_string()
                                ? llamada.argumentos["accion"].get<std::string>() : std::string();
        // The window may be gone by now; the command is answered all the same.
        if (auto v = aplicacion->ventana("principal")) {
            if (accion == "cerrar") v->cerrar();
            if (accion == "minimizar") v->minimizar();
            if (accion == "maximizar") v->maximizar();
        }
        llamada.respuesta->responder(nullptr);
        return true;
    }
    if (llamada.nombre == "abrir") return false;  // left unanswered: the shell refuses it
    llamada.respuesta->responder(nullptr);
    return true;
}

void setup(std::shared_ptr<Aplicacion> app) {
    aplicacion = app;
    // Presence is what counts: the variable set to an empty value hides the window too.
    const bool oculto = std::getenv("TKVL_PRUEBA_OCULTO") != nullptr;
    ParametrosVentana p;
    p.etiqueta = "principal";
    p.titulo = std::string(identidad::producto);
    p.pagina = "index.html";
    p.ancho = 1240;
    p.alto = 760;
    p.ancho_minimo = 1040;
    p.alto_minimo = 640;
    p.decorada = false;
    // Starts hidden and is shown from al_cargar_pagina once the page has loaded, so no empty
    // window appears first.
    p.visible = false;
    p.fondo[0] = 7;
    p.fondo[1] = 8;
    p.fondo[2] = 12;
    ManejadoresVentana m;
    m.al_navegar = [](std::string_view url) {
        // Noted before the decision, so refused addresses are in the output as well.
        anotar("navegar " + std::string(url));
        return url.rfind("tkvl://localhost/", 0) == 0;
    };
    m.abrir_enlace_externo = [](std::string_view url) {
        // Writes the address and opens nothing itself, so a test run starts no browser from here.
        anotar("enlace " + std::string(url));
        return false;
    };
    m.al_cargar_pagina = [oculto](EventoCarga e) {
        // Earlier stages of the load are ignored, so cargada is written when the page can already
        // be used.
        if (e != EventoCarga::terminada) return;
        anotar("cargada");
        if (auto v = aplicacion->ventana("principal"); v && !oculto) {
            v->mostrar();
            v->enfocar();
        }
        // Sent even when the window stays hidden, and always with true, whatever the window's real
        // state: it gives the page an event to receive.
        aplicacion->emitir("principal", "maximizada", "true");
    };
    m.eventos_ventana = [](EventoVentana e, bool& impedir) {
        if (e != EventoVentana::cierre_pedido) return;
        anotar("cierre");
        // Closing becomes hiding only while there is a tray icon to bring the window back. Without
        // one the close goes ahead, since a hidden window could not be reached again from there.
        if (aplicacion->hay_bandeja("bandeja")) {
            impedir = true;
            if (auto v = aplicacion->ventana("principal")) v->ocultar();
        }
    };
    if (auto fallo = app->crear_ventana(p, m)) anotar("ventana: " + *fallo);

    ParametrosBandeja b;
    b.id = "bandeja";
    b.tooltip = std::string(identidad::producto) + "\nEstado no disponible";
    b.menu = {{EntradaMenu::Tipo::elemento, "abrir", "Abrir el launcher", true, false},
              {EntradaMenu::Tipo::separador, "", "", true, false},
              {EntradaMenu::Tipo::elemento, "salir", "Salir", true, false}};
    // Every choice is written down, but only salir does anything; abrir just leaves its line.
    b.al_menu = [](std::string_view id) {
        anotar("menu " + std::string(id));
        if (id == "salir") aplicacion->salir(0);
    };
    b.al_clic = [](const EventoBandeja& e) {
        // Acts on the release of the left button, so the press before it adds no second line.
        if (e.tipo == EventoBandeja::Tipo::clic && e.boton == EventoBandeja::Boton::izquierdo && e.soltado) {
            anotar("clic");
            if (auto v = aplicacion->ventana("principal")) v->mostrar();
        }
    };
    if (auto fallo = app->crear_bandeja(b)) anotar("bandeja: " + *fallo);
    anotar("listo");
}

}  // namespace

int main(int argc, char** argv) {
    const auto capacidad = capacidad_principal();
    ArranqueShell arranque;
    arranque.politica_contenido = politica_contenido();
    arranque.permitido = [c = *capacidad.capacidad](std::string_view v, std::string_view o, std::string_view op) {
        const bool si = c.permite(v, o, op);
        // One line for each decision, for example "permiso datos", then the origin and " si". The
        // window's name is not in it.
        anotar("permiso " + std::string(op) + " " + std::string(o) + (si ? " si" : " no"));
        return si;
    };
    arranque.despachar = despachar;
    // Only the number of arguments is noted and the folder is ignored. The window is restored
    // before it is shown and focused, as it may be minimized or hidden.
    arranque.segunda_instancia = [](std::vector<std::string> argumentos, std::filesystem::path) {
        anotar("segunda " + std::to_string(argumentos.size()));
        if (auto v = aplicacion->ventana("principal")) {
            v->desminimizar();
            v->mostrar();
            v->enfocar();
        }
    };
    arranque.setup = setup;
    arranque.al_salir = [] { anotar("al_salir"); };
    const auto resultado = ejecutar_shell(std::vector<std::string>(argv, argv + argc), std::move(arranque));
    if (!resultado.error.empty()) std::fprintf(stderr, "%s\n", resultado.error.c_str());
    return resultado.codigo;
}

// The shell's page interface in a real web view: a test page calls commands, is
// refused, listens to events; the core here answers from other threads. Exit code 0
// when the page saw exactly what it should.
#include "nucleo/configuracion.hpp"
#include "plataforma/linux/shell/arranque_gtk.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace tkvl::incrustado {
std::span<const ArchivoIncrustado> pagina_puente();
}

namespace {

using namespace tkvl;
using namespace tkvl::plataforma;

// Set at the start of setup, before the window exists, so it is in place when the page's first
// command arrives.
std::shared_ptr<Aplicacion> aplicacion;
// Never goes back to false: a single arrival fails the run, even if the page was told that the
// command was refused.
std::atomic<bool> prohibido_despachado{false};

// Compared as a whole with what the page reports, so a missing or extra key fails too. The single
// entry in eventos also proves that the event sent to another window did not arrive.
const Json esperado = {
    {"eco", {{"valor", {{"a", 1}, {"b", "ñ «»"}}}}},
    {"sinRespuesta", {{"error", "El comando no ha respondido."}}},
    {"desconocido", {{"error", "El comando «desconocido» no existe."}}},
    {"prohibido", {{"error", "El comando «prohibido» no está permitido."}}},
    {"argumentoNoObjeto", {{"error", "La llamada está mal formada."}}},
    {"escucharMal", {{"error", "El nombre del evento no es válido."}}},
    {"mensajeDeUnMega", {{"error", "El mensaje es demasiado grande."}}},
    {"mensajeDe200K", 200 * 1024},
    {"eventos", Json::array({{{"evento", "datos"}, {"payload", {{"x", 1}}}}})},
    {"interfazFija", true},
    {"imagen404", true},
    {"guionEnLineaBloqueado", true},
    {"avisosNegados", "denied"},
    {"ubicacionNegada", 1},  // PERMISSION_DENIED
};

// Returns true when it takes the command and false for a name it does not know, which the page
// sees as «no existe». A taken command may be answered at once, later from a thread, or not at
// all.
bool despachar(LlamadaComando llamada) {
    const auto respuesta = llamada.respuesta;
    if (llamada.nombre == "eco") {
        // The thread outlives this call, so it holds its own copies of the answer handle and the
        // arguments.
        std::thread([respuesta, argumentos = llamada.argumentos] { respuesta->responder(argumentos); }).detach();
        return true;
    }
    if (llamada.nombre == "prohibido") {
        // A refused command must never reach the core.
        prohibido_despachado = true;
        respuesta->responder(nullptr);
        return true;
    }
    if (llamada.nombre == "sin_respuesta") return true;  // dropped: the shell must refuse it
    if (llamada.nombre == "emitir") {
        const auto evento = llamada.argumentos.value("evento", std::string());
        // The payload travels as JSON text; without one, the text is null.
        const auto payload = json_compacto(llamada.argumentos.value("payload", Json()));
        std::thread([respuesta, evento, payload] {
            aplicacion->emitir("otra", evento, payload);  // no such window: never reaches the page
            // Sent before the answer, so the event is already on its way when the page's call to
            // emitir resolves.
            aplicacion->emitir("principal", evento, payload);
            respuesta->responder(nullptr);
        }).detach();
        return true;
    }
    if (llamada.nombre == "fin") {
        const Json visto = llamada.argumentos.value("resultados", Json());
        respuesta->responder(nullptr);
        // The page's view alone is not enough: it could see a refusal while the command still
        // reached this side.
        const bool bien = visto == esperado && !prohibido_despachado;
        if (prohibido_despachado) std::printf("«prohibido» ha llegado al núcleo\n");
        std::printf("%s\n%s\n", bien ? "puente: todo bien" : "puente: FALLO", imprimir_json(visto).c_str());
        if (!bien) std::printf("esperado:\n%s\n", imprimir_json(esperado).c_str());
        aplicacion->salir(bien ? 0 : 1);
        return true;
    }
    return false;
}

void setup(std::shared_ptr<Aplicacion> app) {
    aplicacion = app;
    ParametrosVentana p;
    p.etiqueta = "principal";
    p.titulo = "Prueba del puente";
    p.pagina = "index.html";
    p.ancho = 400;
    p.alto = 300;
    ManejadoresVentana m;
    // rfind from position 0 is a prefix test: the address has to begin with the page's own origin
    // and its slash.
    m.al_navegar = [](std::string_view url) { return url.rfind("tkvl://localhost/", 0) == 0; };
    if (const auto hecho = app->crear_ventana(p, m); !hecho) {
        std::printf("ventana: %s\n", hecho.fallo().c_str());
        app->salir(1);
    }
    // A page that never calls fin would leave the shell running. After 30 seconds the program ends
    // with 2, which tells a hang from wrong results, code 1. If the run ends earlier, the detached
    // thread goes with the process.
    std::thread([app] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::printf("puente: la página no ha terminado\n");
        std::fflush(stdout);
        app->salir(2);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    ArranqueShell arranque;
    arranque.producto = "Puente de prueba";
    arranque.identificador = "es.vexo.toravelkelvane.puente-de-prueba";
    arranque.politica_contenido = politica_contenido();
    arranque.permitido = [](std::string_view ventana, std::string_view origen, std::string_view operacion) {
        // The name is refused here, ahead of despachar; the flag set there shows whether this
        // check was passed over.
        return ventana == "principal" && origen == origen_pagina && operacion != "prohibido";
    };
    arranque.despachar = despachar;
    arranque.setup = setup;
    const auto resultado = gtk::ejecutar_shell_con(std::vector<std::string>(argv, argv + argc), std::move(arranque),
                                                   {incrustado::pagina_puente(), "e2e/puente"});
    if (!resultado) std::fprintf(stderr, "%s\n", resultado.fallo().c_str());
    std::fflush(stdout);
    // Holds the code given to salir; a shell that could not run has none and counts as 1.
    return resultado ? *resultado : 1;
}

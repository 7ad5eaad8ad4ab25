// Start-up: the environment, the process-wide cells, the command line, then either
// the self-check report or the shell's main loop.
#include "actualizador/instalador.hpp"
#include "aplicacion/arranque.hpp"
#include "aplicacion/eventos_ventana.hpp"
#include "aplicacion/inicio.hpp"
#include "interfaz/comandos.hpp"
#include "nucleo/comun.hpp"
#include "nucleo/configuracion.hpp"
#include "nucleo/identidad.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/shell.hpp"
#include "plataforma/sistema.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tkvl;
    limpiar_entorno_webview();

    const auto capacidad = capacidad_principal();
    if (!capacidad) {
        std::fprintf(stderr, "%s\n", capacidad.fallo().c_str());
        return 101;
    }

    fijar_version(std::string(identidad::version));
    fijar_base_api(elegir_base_api(plataforma::variable_entorno("TKVL_API"), config_texto("api")));

    const std::vector<std::string> argumentos(argv, argv + argc);
    const LineaComandos linea = leer_linea_comandos(argumentos);
    if (linea.informe) {
        escribir_informe(*linea.informe);
        return 0;
    }

    plataforma::ArranqueShell arranque;
    arranque.producto = std::string(identidad::producto);
    arranque.identificador = std::string(identidad::identificador);
    arranque.politica_contenido = politica_contenido();
    arranque.permitido = [capacidad = *capacidad](std::string_view ventana, std::string_view origen,
                                                   std::string_view operacion) {
        return capacidad.permite(ventana, origen, operacion);
    };
    arranque.segunda_instancia = segunda_instancia;
    arranque.despachar = despachar_comando;
    arranque.setup = [oculto = linea.oculto](std::shared_ptr<plataforma::Aplicacion> aplicacion) {
        setup(oculto, std::move(aplicacion));
    };
    // A prepared installer starts as the launcher ends, without asking it to restart.
    arranque.al_salir = [] { lanzar_instalador(false); };
    const auto resultado = plataforma::ejecutar_shell(argumentos, std::move(arranque));
    if (!resultado) {
        std::fprintf(stderr, "no se ha podido arrancar el launcher: %s\n", resultado.fallo().c_str());
        escribir_log("no se ha podido arrancar el launcher: " + resultado.fallo());
        return 1;
    }
    // The process ends with the loop: worker tasks may still be using the shared cells and
    // pools, so their destructors must not run under them (nor wait out a transfer). A
    // child one of them still waits for (a hung clean-up) ends with it.
    plataforma::terminar_hijos();
    std::fflush(nullptr);
    std::_Exit(*resultado);
}

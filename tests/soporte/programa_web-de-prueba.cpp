// The sample community web site on its own:
// `web-de-prueba [port | --puerto <port>] [--registro <file>] [--descargas <folder>]
// [--hostil]` (default port 3090) serves the sample data on 127.0.0.1 until it is
// interrupted; port 0 lets the system choose one, and the first line printed names the
// base URL with the port taken. With --registro it appends a line per request to the
// file, with --descargas it serves that folder's files under /descargas/. With
// WEB_CUERPOS set to a folder, every request body is saved there too. With --hostil a
// request "GET /prueba/hostil/<kind>" makes the three data reads answer as a hostile site
// would (soporte/hostil.hpp) and "GET /prueba/hostil/no" brings the samples back.
#include "soporte/web_prueba.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    unsigned long puerto = 3090;
    const char* registro = nullptr;
    bool hostil = false;
    const char* descargas = nullptr;
    bool bien = true;
    for (int i = 1; i < argc && bien; ++i) {
        const std::string argumento = argv[i];
        if (argumento == "--registro" || argumento == "--descargas") {
            bien = i + 1 < argc;
            if (bien) (argumento == "--registro" ? registro : descargas) = argv[++i];
            continue;
        }
        if (argumento == "--hostil") {
            hostil = true;
            continue;
        }
        const bool con_opcion = argumento == "--puerto";
        if (con_opcion && ++i >= argc) {
            bien = false;
            break;
        }
        const char* valor = argv[i];
        char* fin = nullptr;
        puerto = std::strtoul(valor, &fin, 10);
        bien = *valor != '\0' && fin && *fin == '\0' && (puerto > 0 || con_opcion) && puerto <= 65535;
    }
    if (!bien) {
        std::fprintf(stderr,
                     "uso: %s [puerto | --puerto <puerto>] [--registro <archivo>] [--descargas <carpeta>] [--hostil]\n",
                     argv[0]);
        return 2;
    }
    // Wait for the signal synchronously: block it before any thread starts.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
    try {
        tkvl::prueba::WebPrueba web(static_cast<std::uint16_t>(puerto));
        if (hostil) web.admitir_control_hostil();
        if (registro && !web.registrar_en(registro)) {
            std::fprintf(stderr, "no se puede escribir en %s\n", registro);
            return 1;
        }
        if (descargas) web.servir_descargas(descargas);
        // Files in this folder replace the samples of the same name while the site runs.
        if (const char* cambios = std::getenv("TKVL_WEB_CAMBIOS"); cambios && *cambios) web.cambiar_muestras_con(cambios);
        if (const char* cuerpos = std::getenv("WEB_CUERPOS"); cuerpos && *cuerpos) web.guardar_cuerpos_en(cuerpos);
        std::printf("web de prueba en %s\n", web.base().c_str());
        std::fflush(stdout);
        int senal = 0;
        sigwait(&senales, &senal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// The sample community web site on its own:
//   web-de-prueba [--puerto N] [--registro <file>] [--hostil]
// serves the sample data on 127.0.0.1 (port 3090 unless told; 0 lets the system pick
// one) until it is interrupted, and prints "web de prueba en <base URL>" once it
// listens. With --registro it appends a line per request to the file; with --hostil
// "GET /prueba/hostil/<kind>" turns the three data reads hostile (soporte/hostil.hpp)
// and "GET /prueba/hostil/no" brings the samples back. A bare port number is read as
// --puerto.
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
    bool bien = true;
    const auto leer_puerto = [&](const char* texto) {
        char* fin = nullptr;
        puerto = std::strtoul(texto, &fin, 10);
        return fin && fin != texto && *fin == '\0' && puerto <= 65535;
    };
    for (int i = 1; i < argc && bien; ++i) {
        const std::string argumento = argv[i];
        if (argumento == "--registro" || argumento == "--puerto") {
            bien = i + 1 < argc;
            if (!bien) break;
            if (argumento == "--registro") registro = argv[++i];
            else bien = leer_puerto(argv[++i]);
        } else if (argumento == "--hostil") {
            hostil = true;
        } else {
            bien = leer_puerto(argv[i]);
        }
    }
    if (!bien) {
        std::fprintf(stderr, "uso: %s [--puerto N] [--registro <archivo>] [--hostil]\n", argv[0]);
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

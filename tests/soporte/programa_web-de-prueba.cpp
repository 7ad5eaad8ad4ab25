// The sample community web site on its own: `web-de-prueba [port]` (default 3090)
// serves the sample data on 127.0.0.1 until it is interrupted.
#include "soporte/web_prueba.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    unsigned long puerto = 3090;
    if (argc > 1) {
        char* fin = nullptr;
        puerto = std::strtoul(argv[1], &fin, 10);
        if (!fin || *fin != '\0' || puerto == 0 || puerto > 65535) {
            std::fprintf(stderr, "uso: %s [puerto]\n", argv[0]);
            return 2;
        }
    }
    // Wait for the signal synchronously: block it before any thread starts.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
    try {
        tkvl::prueba::WebPrueba web(static_cast<std::uint16_t>(puerto));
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

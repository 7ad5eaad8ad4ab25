// Stores a session token as the launcher does after a sign-in, for the end-to-end
// tests: `guardar-sesion <token>` (the data folder and protection key from the
// environment, as the launcher reads them). Exit 1 when it does not read back.
#include "compartido/sesion.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s <sesión>\n", argv[0]);
        return 2;
    }
    tkvl::guardar_sesion(std::string(argv[1]));
    return tkvl::leer_sesion() == std::string(argv[1]) ? 0 : 1;
}

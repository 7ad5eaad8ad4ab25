// Turns the autostart entry on as the launcher does, for the tests that need the entry
// built from where a program really lies: `inicio-windows` (the registry store and the
// data folder from the environment). Exit 0 once it has run.
#include "nucleo/ajustes.hpp"

int main() {
    tkvl::sincronizar_inicio_windows(true);
    return 0;
}

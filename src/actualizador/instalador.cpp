#include "actualizador/instalador.hpp"

namespace tkvl {

// Nothing prepares an installer yet, so there is nothing to start.
bool lanzar_instalador(bool) { return false; }

}  // namespace tkvl

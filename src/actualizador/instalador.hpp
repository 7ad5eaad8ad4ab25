// Running the prepared installer.
#pragma once

namespace tkvl {

// True when an installer process was started.
bool lanzar_instalador(bool reiniciar);

}  // namespace tkvl

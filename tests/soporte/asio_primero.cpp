// Asio's configuration reached before any standard header, as some units of the program
// do: what it chose for aligned allocation there.
#include <asio/detail/config.hpp>

#include "soporte/asio_primero.hpp"

namespace tkvl::prueba {

bool asio_alinea_sin_cabeceras_antes() {
#if defined(ASIO_HAS_STD_ALIGNED_ALLOC)
    return true;
#else
    return false;
#endif
}

}  // namespace tkvl::prueba

#pragma once

namespace tkvl::prueba {

// Whether Asio uses aligned_alloc in a unit that includes it before any standard header.
bool asio_alinea_sin_cabeceras_antes();

}  // namespace tkvl::prueba

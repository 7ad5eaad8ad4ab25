// The launcher's identity, held in one place.
#pragma once

#include <string_view>

namespace tkvl::identidad {

inline constexpr std::string_view producto = "Toravel Kelvane Launcher";
inline constexpr std::string_view version = "2.0.1";
inline constexpr std::string_view identificador = "es.vexo.toravelkelvane.launcher";
inline constexpr std::string_view descripcion = "Launcher de Toravel Kelvane";
inline constexpr std::string_view paquete = "toravel-kelvane-launcher";

}  // namespace tkvl::identidad

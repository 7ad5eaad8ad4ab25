// The user's XDG base folders, for the stand-ins that keep their own files.
#pragma once

#include <filesystem>
#include <optional>

namespace tkvl::plataforma {

// XDG_CONFIG_HOME, else ~/.config; none without either.
std::optional<std::filesystem::path> carpeta_xdg_configuracion();
// XDG_DATA_HOME, else ~/.local/share; none without either.
std::optional<std::filesystem::path> carpeta_xdg_datos();

}  // namespace tkvl::plataforma

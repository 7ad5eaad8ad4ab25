// Small fake executables for tests: shell scripts written into a temporary folder,
// which can be put at the front of PATH.
#pragma once

#include "soporte/entorno.hpp"

#include <filesystem>
#include <string_view>

namespace tkvl::prueba {

class CarpetaEjecutables {
public:
    // Writes `cuerpo` after a "#!/bin/sh" line as an executable named `nombre`.
    std::filesystem::path escribir(std::string_view nombre, std::string_view cuerpo) const;
    const std::filesystem::path& ruta() const { return carpeta_.ruta(); }
    // PATH with this folder first, then the system's usual folders only.
    std::string path_con_sistema() const;

private:
    CarpetaTemporal carpeta_;
};

}  // namespace tkvl::prueba

// The system's default program for http and https (or for the MIME types given), as the
// desktop chooses it: a small script that writes down every link it is given.
#pragma once

#include "soporte/entorno.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tkvl::prueba {

class NavegadorPrueba {
public:
    explicit NavegadorPrueba(std::vector<std::string> tipos = {"x-scheme-handler/https", "x-scheme-handler/http"});
    std::filesystem::path abiertos() const { return carpeta_.ruta() / "abiertos.txt"; }
    // The links opened so far, sorted, once `cuantos` have arrived or the time is up.
    std::vector<std::string> esperar(std::size_t cuantos) const;

private:
    CarpetaTemporal carpeta_;
    VariableTemporal datos_, dirs_, config_, config_dirs_;
};

}  // namespace tkvl::prueba

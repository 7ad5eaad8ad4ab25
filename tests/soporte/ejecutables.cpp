#include "soporte/ejecutables.hpp"

namespace tkvl::prueba {

std::filesystem::path CarpetaEjecutables::escribir(std::string_view nombre, std::string_view cuerpo) const {
    const auto ruta = carpeta_.ruta() / std::string(nombre);
    escribir_archivo(ruta, "#!/bin/sh\n" + std::string(cuerpo) + "\n");
    std::filesystem::permissions(ruta, std::filesystem::perms::owner_all);
    return ruta;
}

std::string CarpetaEjecutables::path_con_sistema() const { return carpeta_.ruta().string() + ":/usr/bin:/bin"; }

}  // namespace tkvl::prueba

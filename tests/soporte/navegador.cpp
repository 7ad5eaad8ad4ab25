#include "soporte/navegador.hpp"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace tkvl::prueba {

NavegadorPrueba::NavegadorPrueba(std::vector<std::string> tipos)
    : datos_("XDG_DATA_HOME", (carpeta_.ruta() / "share").string()),
      dirs_("XDG_DATA_DIRS", (carpeta_.ruta() / "share").string()),
      config_("XDG_CONFIG_HOME", (carpeta_.ruta() / "config").string()),
      config_dirs_("XDG_CONFIG_DIRS", (carpeta_.ruta() / "config").string()) {
    const auto script = carpeta_.ruta() / "navegador";
    escribir_archivo(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + abiertos().string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string lista_tipos, predeterminados = "[Default Applications]\n";
    for (const auto& tipo : tipos) {
        lista_tipos += tipo + ";";
        predeterminados += tipo + "=navegador-prueba.desktop\n";
    }
    escribir_archivo(carpeta_.ruta() / "share/applications/navegador-prueba.desktop",
                     "[Desktop Entry]\nType=Application\nName=Navegador de prueba\nExec=" + script.string() +
                         " %u\nMimeType=" + lista_tipos + "\n");
    escribir_archivo(carpeta_.ruta() / "config/mimeapps.list", predeterminados);
}

std::vector<std::string> NavegadorPrueba::esperar(std::size_t cuantos) const {
    using namespace std::chrono_literals;
    std::string texto;
    for (int i = 0; i < 100; ++i) {
        texto = leer_archivo(abiertos());
        if (static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '\n')) >= cuantos) break;
        std::this_thread::sleep_for(50ms);
    }
    std::vector<std::string> lineas;
    std::istringstream entrada(texto);
    for (std::string linea; std::getline(entrada, linea);) lineas.push_back(linea);
    std::sort(lineas.begin(), lineas.end());
    return lineas;
}

}  // namespace tkvl::prueba

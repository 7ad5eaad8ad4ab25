#include "soporte/navegador.hpp"

#include "soporte/entorno.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tkvl::prueba {

void instalar_navegador_prueba() {
    const auto script = NavegadorPrueba::abiertos().parent_path() / "navegador";
    escribir_archivo(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + NavegadorPrueba::abiertos().string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string lista_tipos, predeterminados = "[Default Applications]\n";
    for (const auto tipo : tipos_navegador_prueba) {
        lista_tipos += std::string(tipo) + ";";
        predeterminados += std::string(tipo) + "=navegador-prueba.desktop\n";
    }
    const std::filesystem::path datos = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
    escribir_archivo(datos / "applications/navegador-prueba.desktop",
                     "[Desktop Entry]\nType=Application\nName=Navegador de prueba\nExec=" + script.string() +
                         " %u\nMimeType=" + lista_tipos + "\n");
    escribir_archivo(config / "mimeapps.list", predeterminados);
}

NavegadorPrueba::NavegadorPrueba(std::vector<std::string> tipos) {
    for (const auto& tipo : tipos)
        if (std::find(tipos_navegador_prueba.begin(), tipos_navegador_prueba.end(), tipo) == tipos_navegador_prueba.end())
            throw std::invalid_argument("el navegador de prueba no abre " + tipo);
    escribir_archivo(abiertos(), "");
}

std::filesystem::path NavegadorPrueba::abiertos() {
    return std::filesystem::path(std::getenv(variable_entorno_pruebas)) / "navegador" / "abiertos.txt";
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

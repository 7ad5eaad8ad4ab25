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
    const auto carpeta = NavegadorPrueba::abiertos().parent_path();
    const std::filesystem::path datos = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
    std::string predeterminados = "[Default Applications]\n";
    // Text files have a program of their own, whose lines say so: a file handed over in
    // place of a folder shows.
    const auto programa = [&](const std::string& nombre, const std::string& prefijo,
                              const std::vector<std::string_view>& tipos) {
        const auto script = carpeta / nombre;
        escribir_archivo(script, "#!/bin/sh\nprintf '" + prefijo + "%s\\n' \"$1\" >> '" +
                                     NavegadorPrueba::abiertos().string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::string lista_tipos;
        for (const auto tipo : tipos) {
            lista_tipos += std::string(tipo) + ";";
            predeterminados += std::string(tipo) + "=" + nombre + "-prueba.desktop\n";
        }
        escribir_archivo(datos / "applications" / (nombre + "-prueba.desktop"),
                         "[Desktop Entry]\nType=Application\nName=" + nombre + " de prueba\nExec=" + script.string() +
                             " %u\nMimeType=" + lista_tipos + "\n");
    };
    std::vector<std::string_view> tipos(tipos_navegador_prueba.begin(), tipos_navegador_prueba.end());
    std::erase(tipos, "text/plain");
    programa("navegador", "", tipos);
    programa("texto", "texto: ", {"text/plain"});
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

#include "soporte/entorno.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tkvl::prueba {

CarpetaTemporal::CarpetaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "tkvl-prueba-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
    ruta_ = plantilla;
}

CarpetaTemporal::~CarpetaTemporal() {
    std::error_code error;
    // Tests make read-only entries; give write access back so that everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(ruta_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                     error);
    std::filesystem::remove_all(ruta_, error);
}

VariableTemporal::VariableTemporal(std::string nombre, std::optional<std::string> valor) : nombre_(std::move(nombre)) {
    if (const char* antes = std::getenv(nombre_.c_str())) anterior_ = antes;
    if (valor) ::setenv(nombre_.c_str(), valor->c_str(), 1);
    else ::unsetenv(nombre_.c_str());
}

VariableTemporal::~VariableTemporal() {
    if (anterior_) ::setenv(nombre_.c_str(), anterior_->c_str(), 1);
    else ::unsetenv(nombre_.c_str());
}

EntornoPrueba::EntornoPrueba()
    : appdata_("APPDATA", (carpeta_.ruta() / "roaming").string()),
      local_("LOCALAPPDATA", (carpeta_.ruta() / "local").string()),
      registro_("TKVL_REGISTRO", (carpeta_.ruta() / "registro.json").string()),
      clave_("TKVL_CLAVE_PROTECCION", (carpeta_.ruta() / "clave-proteccion").string()) {
    std::filesystem::create_directories(appdata());
    std::filesystem::create_directories(localappdata());
}

std::string leer_archivo(const std::filesystem::path& ruta) {
    std::ifstream entrada(ruta, std::ios::binary);
    std::stringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

void escribir_archivo(const std::filesystem::path& ruta, std::string_view contenido) {
    std::filesystem::create_directories(ruta.parent_path());
    std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
    salida << contenido;
}

}  // namespace tkvl::prueba

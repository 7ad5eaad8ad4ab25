// Temporary folders and a per-test environment: APPDATA, LOCALAPPDATA, the registry
// store and the data protection key point into a fresh folder that is removed afterwards.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tkvl::prueba {

class CarpetaTemporal {
public:
    CarpetaTemporal();
    ~CarpetaTemporal();
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    const std::filesystem::path& ruta() const { return ruta_; }

private:
    std::filesystem::path ruta_;
};

// Sets a variable (or unsets it with none) and puts the old value back on destruction.
class VariableTemporal {
public:
    VariableTemporal(std::string nombre, std::optional<std::string> valor);
    ~VariableTemporal();
    VariableTemporal(const VariableTemporal&) = delete;
    VariableTemporal& operator=(const VariableTemporal&) = delete;

private:
    std::string nombre_;
    std::optional<std::string> anterior_;
};

class EntornoPrueba {
public:
    EntornoPrueba();
    std::filesystem::path raiz() const { return carpeta_.ruta(); }
    std::filesystem::path appdata() const { return carpeta_.ruta() / "roaming"; }
    std::filesystem::path localappdata() const { return carpeta_.ruta() / "local"; }
    std::filesystem::path datos() const { return appdata() / "Toravel Kelvane"; }
    std::filesystem::path registro() const { return carpeta_.ruta() / "registro.json"; }
    // The per-user data protection key, outside the data folder.
    std::filesystem::path clave_proteccion() const { return carpeta_.ruta() / "clave-proteccion"; }

private:
    CarpetaTemporal carpeta_;
    VariableTemporal appdata_, local_, registro_, clave_;
};

std::string leer_archivo(const std::filesystem::path& ruta);
void escribir_archivo(const std::filesystem::path& ruta, std::string_view contenido);

}  // namespace tkvl::prueba

// Any ajustes.json loads as the full record: an object with every default key, that
// prints in the file format and reads back as itself.
#include "base/json.hpp"
#include "nucleo/ajustes.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Set once at start-up; each input then overwrites this same file, so no settings carry over from
// one run to the next.
std::filesystem::path archivo;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string plantilla = (std::filesystem::temp_directory_path() / "tkvl-fuzz-ajustes-XXXXXX").string();
    // mkdtemp fills in the six X in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(plantilla.data())) std::abort();
    ::setenv("APPDATA", plantilla.c_str(), 1);
    // Asked for only after APPDATA names the new folder; the parent must exist, since ofstream
    // creates a file but no folders.
    std::filesystem::create_directories(tkvl::ruta_ajustes().parent_path());
    archivo = tkvl::ruta_ajustes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    {
        // The inner block closes the stream, so the bytes are flushed before leer_ajustes runs.
        std::ofstream salida(archivo, std::ios::binary | std::ios::trunc);
        salida.write(reinterpret_cast<const char*>(datos), static_cast<std::streamsize>(tamano));
    }
    const tkvl::Ajustes ajustes = tkvl::leer_ajustes();
    if (!ajustes.is_object()) __builtin_trap();
    const tkvl::Ajustes defecto = tkvl::ajustes_por_defecto();
    for (const auto& [clave, valor] : defecto.items())
        if (!ajustes.contains(clave)) __builtin_trap();
    const auto impreso = tkvl::leer_json(tkvl::imprimir_json(ajustes));
    if (!impreso || !(*impreso == ajustes)) __builtin_trap();
    (void)tkvl::ajuste_bool("bandeja");
    return 0;
}

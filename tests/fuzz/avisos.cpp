// The notice step over web records of any shape: the input is a JSON array of the
// previous and the new record, each an object with `launcher`, `estado` and `novedades`.
// Nothing may throw, and with notices off nothing is shown.
#include "comunidad/avisos.hpp"
#include "nucleo/ajustes.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Settings in a folder of this run, with notices off: no application shell is needed.
const bool preparado = [] {
    const auto carpeta = std::filesystem::temp_directory_path() / ("tkvl-fuzz-avisos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    ::setenv("APPDATA", carpeta.c_str(), 1);
    ::setenv("LOCALAPPDATA", carpeta.c_str(), 1);
    tkvl::guardar_ajustes(tkvl::Json{{"avisos", false}});
    return true;
}();

tkvl::CacheWeb registro(const tkvl::Json& valor) {
    return tkvl::CacheWeb{tkvl::miembro(valor, "launcher"), tkvl::miembro(valor, "estado"),
                          tkvl::miembro(valor, "novedades"), 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const auto valor = tkvl::leer_json(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    if (!valor || !valor->is_array() || valor->empty()) return 0;
    const auto anterior = registro(valor->front());
    const auto nuevo = registro(valor->back());
    const tkvl::RelojAvisos reloj = [] { return std::int64_t{1'800'000'000'000}; };
    tkvl::revisar_avisos(std::nullopt, nuevo, reloj);
    tkvl::revisar_avisos(anterior, nuevo, reloj);
    return 0;
}

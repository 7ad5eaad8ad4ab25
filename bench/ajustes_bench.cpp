// Settings reads and log appends sit on hot paths (every command, every refresh).
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace {

struct CarpetaBanco {
    std::filesystem::path ruta = std::filesystem::temp_directory_path() / ("tkvl-banco-" + std::to_string(::getpid()));
    CarpetaBanco() {
        std::filesystem::create_directories(ruta);
        ::setenv("APPDATA", ruta.c_str(), 1);
        ::setenv("LOCALAPPDATA", ruta.c_str(), 1);
        ::setenv("TKVL_REGISTRO", (ruta / "registro.json").c_str(), 1);
    }
    ~CarpetaBanco() { std::filesystem::remove_all(ruta); }
};

void leer_ajustes_guardados(benchmark::State& estado) {
    CarpetaBanco carpeta;
    tkvl::guardar_ajustes(tkvl::Json{{"avisos", false}, {"novedadesVistas", "2026-12-01"}});
    for (auto _ : estado) benchmark::DoNotOptimize(tkvl::leer_ajustes());
}
BENCHMARK(leer_ajustes_guardados);

// The dearest file the launcher writes: a staff notice as long as one reply may carry.
void leer_ajustes_con_el_aviso_mas_largo(benchmark::State& estado) {
    CarpetaBanco carpeta;
    tkvl::guardar_ajustes(tkvl::Json{{"avisoVisto", std::string(tkvl::maximo_cuerpo_http - 64, 'a')}});
    for (auto _ : estado) benchmark::DoNotOptimize(tkvl::leer_ajustes());
}
BENCHMARK(leer_ajustes_con_el_aviso_mas_largo)->Unit(benchmark::kMillisecond);

void escribir_una_linea_de_log(benchmark::State& estado) {
    CarpetaBanco carpeta;
    for (auto _ : estado) tkvl::escribir_log("datos refrescados: servidor en línea, 42 jugadores");
}
BENCHMARK(escribir_una_linea_de_log);

}  // namespace

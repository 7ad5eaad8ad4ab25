// One watcher pass at the read limit: 2,000,000 bytes of log text decoded and matched
// against the six milestones, with and without the file read.
#include "juego/vigilante.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// FiveM-like lines that match no milestone, so every pattern scans the whole text;
// a few non-ASCII characters and invalid bytes on the way.
std::string texto_de_log() {
    const std::string lineas[] = {
        "[    123456] [b2699_GTAProcess]             MainThrd/ Loading mod pack: streaming ñandú\r\n",
        "[    123457] [  CitizenFX_SubProcess]      CrBrowserMain/ resource tkvl-hud started \xff\r\n",
        "[    123458] [b2699_GTAProcess]             MainThrd/ Creating script environments…\r\n",
    };
    std::string texto;
    for (std::size_t i = 0; texto.size() < tkvl::limite_lectura_log; ++i) texto += lineas[i % 3];
    texto.resize(tkvl::limite_lectura_log);
    return texto;
}

void decodificar_y_buscar(benchmark::State& estado) {
    const std::string texto = texto_de_log();
    for (auto _ : estado) {
        tkvl::LecturaLog lectura;
        benchmark::DoNotOptimize(tkvl::anadir_lectura(lectura, texto));
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * texto.size()));
}
BENCHMARK(decodificar_y_buscar)->Unit(benchmark::kMillisecond);

void pasada_con_lectura(benchmark::State& estado) {
    const auto raiz = std::filesystem::temp_directory_path() / ("tkvl-banco-" + std::to_string(::getpid()));
    const auto logs = raiz / "FiveM" / "FiveM.app" / "logs";
    std::filesystem::create_directories(logs);
    ::setenv("LOCALAPPDATA", raiz.c_str(), 1);
    std::ofstream(logs / "CitizenFX_log_2026-12-31T120000.log", std::ios::binary) << texto_de_log();
    for (auto _ : estado) {
        tkvl::LecturaLog lectura;
        benchmark::DoNotOptimize(tkvl::pasada_log(lectura));
        if (lectura.desplazamiento != tkvl::limite_lectura_log) estado.SkipWithError("the pass read less");
    }
    std::filesystem::remove_all(raiz);
}
BENCHMARK(pasada_con_lectura)->Unit(benchmark::kMillisecond);

}  // namespace

// Report attachments with a 50 MB log and a 1 GB dump that compresses badly: time, and
// the peak growth of resident memory during one collection (it must stay under 48 MiB).
#include "cuenta/adjuntos.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t tamano_volcado = 1ull << 30;
constexpr std::uintmax_t tamano_aleatorio = 32ull << 20;

// kB figure of one line of /proc/self/status.
std::uint64_t estado_kib(const std::string& clave) {
    std::ifstream estado("/proc/self/status");
    for (std::string linea; std::getline(estado, linea);)
        if (linea.starts_with(clave + ":")) return std::strtoull(linea.c_str() + clave.size() + 1, nullptr, 10);
    return 0;
}

// Writes 5 to clear_refs: the peak resident size starts again from the current one.
void reiniciar_pico() { std::ofstream("/proc/self/clear_refs") << "5"; }

void escribir_aleatorio(std::ofstream& salida, std::uintmax_t bytes) {
    std::mt19937_64 azar(42);
    std::vector<std::uint64_t> bloque(1 << 16);
    for (std::uintmax_t hecho = 0; hecho < bytes; hecho += bloque.size() * 8) {
        for (auto& v : bloque) v = azar();
        salida.write(reinterpret_cast<const char*>(bloque.data()), static_cast<std::streamsize>(bloque.size() * 8));
    }
}

struct FivemBanco {
    fs::path raiz = fs::temp_directory_path() / ("tkvl-banco-adjuntos-" + std::to_string(::getpid()));
    fs::path app = raiz / "FiveM" / "FiveM.app";

    // The dump is sparse: random bytes first and a gap after them, or a gap first.
    explicit FivemBanco(bool hueco_primero) {
        fs::create_directories(app / "logs");
        fs::create_directories(app / "crashes");
        ::setenv("LOCALAPPDATA", raiz.c_str(), 1);
        {
            std::ofstream log(app / "logs" / "CitizenFX_log_2026-12-31.log", std::ios::binary);
            const std::string linea = "[   1234567] [    GTAProcess]  MainThrd/ Loading map data for toravel_kelvane...\n";
            for (std::uintmax_t hecho = 0; hecho < 50'000'000; hecho += linea.size()) log << linea;
        }
        const auto volcado = app / "crashes" / "CfxCrashDump_2026_12_31.dmp";
        std::ofstream(volcado, std::ios::binary).close();
        fs::resize_file(volcado, tamano_volcado);
        std::ofstream salida(volcado, std::ios::binary | std::ios::in | std::ios::out);
        salida.seekp(static_cast<std::streamoff>(hueco_primero ? tamano_volcado - tamano_aleatorio : 0));
        escribir_aleatorio(salida, tamano_aleatorio);
    }
    ~FivemBanco() { fs::remove_all(raiz); }
};

void adjuntos(benchmark::State& estado) {
    FivemBanco fivem(estado.range(0) != 0);
    std::uint64_t pico = 0;
    std::size_t etiquetas = 0;
    for (auto _ : estado) {
        // Freed heap pages of the last round would hide this round's growth.
        ::malloc_trim(0);
        const auto antes = estado_kib("VmRSS");
        reiniciar_pico();
        const auto resultado = tkvl::adjuntos_reporte(true, true);
        pico = std::max(pico, estado_kib("VmHWM") - std::min(antes, estado_kib("VmHWM")));
        etiquetas = resultado.etiquetas.size();
        benchmark::DoNotOptimize(resultado);
    }
    estado.counters["pico_MiB"] = static_cast<double>(pico) / 1024.0;
    estado.counters["adjuntos"] = static_cast<double>(etiquetas);
}
BENCHMARK(adjuntos)->ArgName("hueco_primero")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

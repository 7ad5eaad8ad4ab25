// The events loop of the notice step holds its lock for the whole list: ten thousand
// events must stay cheap on every refresh.
#include "comunidad/avisos.hpp"
#include "nucleo/ajustes.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t ahora = 1'800'000'000'000;

struct CarpetaBanco {
    std::filesystem::path ruta = std::filesystem::temp_directory_path() / ("tkvl-banco-avisos-" + std::to_string(::getpid()));
    CarpetaBanco() {
        std::filesystem::create_directories(ruta);
        ::setenv("APPDATA", ruta.c_str(), 1);
        ::setenv("LOCALAPPDATA", ruta.c_str(), 1);
        ::setenv("TKVL_REGISTRO", (ruta / "registro.json").c_str(), 1);
        // Notices off: no application shell is needed, and every new key still reads the setting.
        tkvl::guardar_ajustes(tkvl::Json{{"avisos", false}, {"avisoVisto", "x"}});
    }
    ~CarpetaBanco() { std::filesystem::remove_all(ruta); }
};

// `desde` ms from now, one event a millisecond apart; `serie` makes the keys new.
tkvl::CacheWeb con_eventos(std::int64_t desde, int serie) {
    tkvl::Json eventos = tkvl::Json::array();
    for (int i = 0; i < 10'000; ++i)
        eventos.push_back({{"titulo", "Evento " + std::to_string(serie) + "-" + std::to_string(i)},
                           {"inicio", ahora + desde + i},
                           {"enlace", "https://discord.com/channels/1/2/3"}});
    return tkvl::CacheWeb{tkvl::Json{{"aviso", "x"}, {"eventos", std::move(eventos)}}, nullptr, nullptr, ahora};
}

const tkvl::RelojAvisos reloj = [] { return ahora; };

// The usual refresh: every event is further than 15 minutes away.
void diez_mil_eventos_lejanos(benchmark::State& estado) {
    CarpetaBanco carpeta;
    const auto registro = con_eventos(3'600'000, 0);
    for (auto _ : estado) tkvl::revisar_avisos(registro, registro, reloj);
}
BENCHMARK(diez_mil_eventos_lejanos)->Unit(benchmark::kMillisecond);

// Every event near and already handled: one set lookup each.
void diez_mil_eventos_ya_avisados(benchmark::State& estado) {
    CarpetaBanco carpeta;
    const auto registro = con_eventos(60'000, 1);
    tkvl::revisar_avisos(registro, registro, reloj);
    for (auto _ : estado) tkvl::revisar_avisos(registro, registro, reloj);
}
BENCHMARK(diez_mil_eventos_ya_avisados)->Unit(benchmark::kMillisecond);

// The worst refresh: ten thousand events all newly near, each reading the setting.
void diez_mil_eventos_nuevos_cercanos(benchmark::State& estado) {
    CarpetaBanco carpeta;
    int serie = 2;
    for (auto _ : estado) {
        estado.PauseTiming();
        const auto registro = con_eventos(60'000, serie++);
        estado.ResumeTiming();
        tkvl::revisar_avisos(registro, registro, reloj);
    }
}
BENCHMARK(diez_mil_eventos_nuevos_cercanos)->Unit(benchmark::kMillisecond);

}  // namespace

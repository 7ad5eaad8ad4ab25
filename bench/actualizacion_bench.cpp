// The update download against the fake web site on 127.0.0.1 (build/web-de-prueba in
// its own process): a 512 MiB installer fetched with the streamed SHA-512, the size and
// signature checks and the second digest from disk, against `curl -o f && sha512sum f`
// of the same file in the same run. Counters: `proporcion` (the check's time over
// curl's; goal at most 1.1) and `crecimiento_MiB` (the peak resident-memory growth of
// this process during the check; goal under 16).
// Run: build/bench/actualizacion_bench (needs build/web-de-prueba and curl on PATH).
#include "actualizador/estado.hpp"
#include "actualizador/firma.hpp"
#include "base/base64.hpp"
#include "base/cripto.hpp"
#include "nucleo/comun.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/publicacion.hpp"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace tkvl;
using Reloj = std::chrono::steady_clock;

// 512 << 20 is 536,870,912 bytes: below the 1 GiB ceiling in buscar.cpp, so the check does not
// refuse the file before downloading it.
constexpr std::uint64_t tamano_instalador = 512ull << 20;

// Takes the figure after "VmRSS:": stoull skips the blanks and stops at the unit, so "VmRSS:
// 12345 kB" gives 12345. Without such a line the answer is 0.
std::uint64_t residente_kib() {
    std::ifstream estado("/proc/self/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.starts_with("VmRSS:")) return std::stoull(linea.substr(6));
    return 0;
}

// The release folder, the site serving it and the launcher's folders, made once.
struct Banco {
    std::filesystem::path raiz = std::filesystem::temp_directory_path() / ("tkvl-banco-actualizacion-" + std::to_string(::getpid()));
    std::filesystem::path descargas = raiz / "descargas";
    prueba::ParEd25519 clave;
    // -1 means no child was started, and the destructor then has nothing to stop.
    pid_t web = -1;
    std::string base;
    // Mean seconds of one launcher check, left here for curl_y_sha512sum; 0 until that benchmark
    // has run.
    double segundos_lanzador = 0;

    Banco() {
        std::filesystem::create_directories(descargas);
        ::setenv("APPDATA", (raiz / "roaming").c_str(), 1);
        ::setenv("LOCALAPPDATA", (raiz / "local").c_str(), 1);
        const std::string nombre = prueba::nombre_instalador("2.0.2");
        const auto instalador = descargas / nombre;
        const std::string orden = "head -c " + std::to_string(tamano_instalador) + " /dev/urandom > '" + instalador.string() + "'";
        if (std::system(orden.c_str()) != 0) throw std::runtime_error("no se ha podido crear el instalador");
        Sha512 suma;
        std::ifstream entrada(instalador, std::ios::binary);
        std::string bloque(1 << 20, '\0');
        // The read that meets the end of the file fails but may still have delivered bytes, so
        // gcount() keeps a short last block in the digest.
        while (entrada.read(bloque.data(), static_cast<std::streamsize>(bloque.size())) || entrada.gcount() > 0)
            suma.anadir(std::string_view(bloque.data(), static_cast<std::size_t>(entrada.gcount())));
        const auto digesto = suma.terminar();
        const std::string b64 = codificar_base64(digesto);
        // Matches what leer_descripcion looks for: `size` must be indented, while `path` and the
        // second `sha512` start their lines. The temporary stream closes at the end of the
        // statement, so the file is complete before the site starts.
        std::ofstream(descargas / "latest.yml") << "version: 2.0.2\nfiles:\n  - url: " << nombre << "\n    sha512: " << b64
                                                << "\n    size: " << tamano_instalador << "\npath: " << nombre
                                                << "\nsha512: " << b64 << "\n";
        // Signed with the key whose public half the benchmark hands to the check, over the same
        // version and digest that latest.yml announces.
        std::ofstream(descargas / (nombre + ".sig")) << clave.firmar(mensaje_firmado("2.0.2", hexadecimal(digesto))) << "\n";
        arrancar_web();
        // One patch below the offered 2.0.2; with an equal or higher version the check would end
        // as up to date and download nothing.
        fijar_version("2.0.1");
        fijar_base_api(base);
        // Events and the ready notice go to the recording shell.
        prueba::app_doble();
    }

    // Starts the site as a child with its standard output on a pipe and takes the address from the
    // first line it prints. The parent closes its writing end, so a child that dies early ends the
    // read loop instead of blocking it.
    void arrancar_web() {
        int tubo[2];
        if (::pipe(tubo) != 0) throw std::runtime_error("pipe");
        const std::string programa = std::string(TKVL_DIR_BINARIOS) + "/web-de-prueba";
        web = ::fork();
        if (web == 0) {
            // The site goes with the benchmark, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(tubo[1], 1);
            ::close(tubo[0]);
            ::execl(programa.c_str(), programa.c_str(), "--puerto", "0", "--descargas", descargas.c_str(), nullptr);
            // Reached when execl fails. _Exit skips the static destructors and stream buffers
            // copied from the parent; the closed pipe then makes the parent throw.
            std::_Exit(127);
        }
        ::close(tubo[1]);
        std::string linea;
        char c = 0;
        while (::read(tubo[0], &c, 1) == 1 && c != '\n') linea += c;
        ::close(tubo[0]);
        const auto desde = linea.find("http://");
        if (desde == std::string::npos) throw std::runtime_error("la web de prueba no arranca: " + linea);
        base = linea.substr(desde);
    }

    ~Banco() {
        if (web > 0) {
            ::kill(web, SIGTERM);
            ::waitpid(web, nullptr, 0);
        }
        descartar_instalador();
        std::filesystem::remove_all(raiz);
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

void comprobacion_del_lanzador(benchmark::State& estado) {
    auto& b = banco();
    std::uint64_t crecimiento_maximo = 0;
    double segundos = 0;
    for (auto _ : estado) {
        // Without this the second round would find 2.0.2 already prepared and return at once, with
        // no download to measure.
        descartar_instalador();
        std::filesystem::remove_all(carpeta_actualizacion());
        const auto antes = residente_kib();
        std::atomic<bool> fin{false};
        std::uint64_t pico = antes;
        // Samples every 5 ms, so a shorter peak can be missed. `pico` is a plain integer: it may
        // be read after the join, not before.
        std::thread vigia([&] {
            while (!fin) {
                pico = std::max(pico, residente_kib());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // This clock covers the check alone; the benchmark's own time also includes the clean-up
        // above.
        const auto inicio = Reloj::now();
        const auto fallo = prueba::ejecutar(buscar_actualizacion(OpcionesBusqueda{{b.clave.publica()}}));
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        fin = true;
        vigia.join();
        if (!fallo) estado.SkipWithError(fallo.fallo().c_str());
        // The worst round counts, not the mean: 40,960 KiB before and a peak of 51,200 give
        // 10,240, shown as 10 MiB.
        crecimiento_maximo = std::max(crecimiento_maximo, pico - antes);
    }
    b.segundos_lanzador = segundos / static_cast<double>(estado.iterations());
    estado.counters["crecimiento_MiB"] = static_cast<double>(crecimiento_maximo) / 1024.0;
}
// Registered before the curl benchmark, which needs its mean. Wall-clock time is used because much
// of the work happens outside the benchmark's thread.
BENCHMARK(comprobacion_del_lanzador)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void curl_y_sha512sum(benchmark::State& estado) {
    auto& b = banco();
    const auto destino = b.raiz / "curl-instalador";
    // -f turns an HTTP error status into a failing exit code, and && passes on a failure of either
    // command.
    const std::string orden = "curl -sf -o '" + destino.string() + "' '" + b.base + "/descargas/" +
                              prueba::nombre_instalador("2.0.2") + "' && sha512sum '" + destino.string() + "' >/dev/null";
    double segundos = 0;
    for (auto _ : estado) {
        std::filesystem::remove(destino);
        const auto inicio = Reloj::now();
        if (std::system(orden.c_str()) != 0) estado.SkipWithError("curl o sha512sum han fallado");
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    const double media = segundos / static_cast<double>(estado.iterations());
    // 2.2 s for the launcher against 2.0 s here gives 1.1. The counter is left out when a filter
    // has skipped the launcher's benchmark.
    if (b.segundos_lanzador > 0) estado.counters["proporcion"] = b.segundos_lanzador / media;
}
BENCHMARK(curl_y_sha512sum)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Named pipes where a file is expected, for the tests of what reads files from outside:
//
//   prueba::Volteo volteo(logs / "CitizenFX_log_1.log");  // file, pipe, file, ...
//   EXPECT_TRUE(prueba::termina_a_tiempo([&] { pasada_log(lectura); }, {volteo.tuberia()}));
//
// A reader caught in a pipe's open would wait for good; both helpers let it go at the
// end (by opening the pipe for writing), so that a failing test still ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tkvl::prueba {

// A named pipe at `ruta` (parents made); false when it cannot be made.
bool crear_tuberia(const std::filesystem::path& ruta);

// Opens each pipe for writing once, without waiting: whoever waits in its open returns.
void soltar_tuberias(const std::vector<std::filesystem::path>& tuberias);

// Runs `accion` on a thread of its own; true when it ended within `limite`. When it did
// not, the pipes are opened for writing until it ends.
bool termina_a_tiempo(const std::function<void()>& accion, const std::vector<std::filesystem::path>& tuberias,
                      std::chrono::milliseconds limite = std::chrono::seconds(5));

// Makes the name alternate between a regular file and a named pipe, each swap one
// exchange of the two names, from a thread of its own until destroyed. The file never
// has a second name; the pipe's own name beside it holds the pipe between turns, so it
// can still be reached to let a blocked reader go. The file gains one byte a turn, so a
// reader always finds something new in it.
class Volteo {
public:
    explicit Volteo(std::filesystem::path ruta, std::string contenido = "[ROSLauncher] x\n");
    ~Volteo();
    Volteo(const Volteo&) = delete;
    Volteo& operator=(const Volteo&) = delete;

    const std::filesystem::path& tuberia() const { return tuberia_; }
    std::uint64_t vueltas() const { return vueltas_.load(); }
    // Stops swapping and leaves the regular file at the name.
    void parar();

private:
    std::filesystem::path ruta_, tuberia_;
    std::atomic<bool> parar_{false};
    std::atomic<std::uint64_t> vueltas_{0};
    std::thread hilo_;
};

}  // namespace tkvl::prueba

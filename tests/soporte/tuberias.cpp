#include "soporte/tuberias.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

namespace tkvl::prueba {
namespace fs = std::filesystem;

bool crear_tuberia(const fs::path& ruta) {
    std::error_code error;
    fs::create_directories(ruta.parent_path(), error);
    return ::mkfifo(ruta.c_str(), 0600) == 0;
}

void soltar_tuberias(const std::vector<fs::path>& tuberias) {
    for (const auto& tuberia : tuberias) {
        const int fd = ::open(tuberia.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
}

bool termina_a_tiempo(const std::function<void()>& accion, const std::vector<fs::path>& tuberias,
                      std::chrono::milliseconds limite) {
    auto hecho = std::async(std::launch::async, accion);
    const bool a_tiempo = hecho.wait_for(limite) == std::future_status::ready;
    // A reader that resolved the name just before may reach the open a moment later.
    while (hecho.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) soltar_tuberias(tuberias);
    hecho.get();
    return a_tiempo;
}

Volteo::Volteo(fs::path ruta, std::string contenido)
    : ruta_(std::move(ruta)), tuberia_(ruta_.parent_path() / ".volteo-tuberia") {
    fs::create_directories(ruta_.parent_path());
    std::ofstream(ruta_, std::ios::binary) << contenido;
    crear_tuberia(tuberia_);
    hilo_ = std::thread([this] {
        const int escritor = ::open(ruta_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        while (!parar_.load()) {
            // There and back: the file has one name all along, and the pipe is back
            // at its own name after each turn.
            for (int i = 0; i < 2; ++i)
                ::renameat2(AT_FDCWD, tuberia_.c_str(), AT_FDCWD, ruta_.c_str(), RENAME_EXCHANGE);
            if (escritor >= 0) (void)::write(escritor, "\n", 1);
            ++vueltas_;
        }
        if (escritor >= 0) ::close(escritor);
    });
}

void Volteo::parar() {
    parar_.store(true);
    if (hilo_.joinable()) hilo_.join();
}

Volteo::~Volteo() {
    parar();
    // Whoever still waits in the pipe's open is let go.
    soltar_tuberias({tuberia_});
}

}  // namespace tkvl::prueba

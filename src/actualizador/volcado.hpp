// The downloaded installer's bytes hashed and written on a thread of their own, so that
// the transfer keeps reading from the network meanwhile. At most a few blocks wait.
#pragma once

#include "base/cripto.hpp"
#include "base/resultado.hpp"
#include "plataforma/archivo.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tkvl {

class VolcadoParalelo {
public:
    // Feeds `suma` and writes to `archivo` (already created) in the order given.
    VolcadoParalelo(plataforma::ArchivoEscritura& archivo, Sha512& suma);
    ~VolcadoParalelo();
    VolcadoParalelo(const VolcadoParalelo&) = delete;
    VolcadoParalelo& operator=(const VolcadoParalelo&) = delete;

    // Queues the bytes (waiting while the queue is full); false once a write failed.
    bool anadir(std::string_view datos);
    // Waits until everything queued is hashed and written; fails with the first write
    // failure.
    Hecho terminar();

private:
    void trabajar();
    void entregar_bloque(std::unique_lock<std::mutex>& bloqueo);

    plataforma::ArchivoEscritura& archivo_;
    Sha512& suma_;
    std::mutex cerrojo_;
    std::condition_variable aviso_;
    std::deque<std::string> cola_;
    std::string bloque_;
    bool cerrado_ = false;
    std::optional<std::string> fallo_;
    std::thread hilo_;
};

}  // namespace tkvl

// Command calls as the shell makes them, with a reply channel that records every
// delivery, and a way to run a task to its end from a test.
#pragma once

#include "base/json.hpp"
#include "base/tareas.hpp"
#include "plataforma/comando.hpp"

#include <asio/use_future.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tkvl::prueba {

// Runs the task on the worker pool and waits for its result.
template <class T>
T ejecutar(asio::awaitable<T> tarea) {
    return asio::co_spawn(pool_trabajo(), std::move(tarea), asio::use_future).get();
}

class LlamadaPrueba {
public:
    explicit LlamadaPrueba(std::string nombre, Json argumentos = Json::object())
        : nombre_(std::move(nombre)), argumentos_(std::move(argumentos)), recibido_(std::make_shared<Recibido>()) {
        canal_ = std::make_shared<plataforma::CanalRespuesta>([recibido = recibido_](auto respuesta) {
            {
                std::lock_guard bloqueo(recibido->cerrojo);
                ++recibido->veces;
                recibido->respuesta = std::move(respuesta);
            }
            recibido->aviso.notify_all();
        });
    }

    plataforma::LlamadaComando llamada() const { return {nombre_, argumentos_, canal_}; }

    bool esperar(std::chrono::milliseconds limite = std::chrono::seconds(20)) const {
        std::unique_lock bloqueo(recibido_->cerrojo);
        return recibido_->aviso.wait_for(bloqueo, limite, [&] { return recibido_->veces > 0; });
    }
    int veces() const {
        std::lock_guard bloqueo(recibido_->cerrojo);
        return recibido_->veces;
    }
    // The JSON answer; none while unanswered or when refused.
    std::optional<Json> valor() const {
        std::lock_guard bloqueo(recibido_->cerrojo);
        if (!recibido_->respuesta || !recibido_->respuesta->ok()) return std::nullopt;
        return **recibido_->respuesta;
    }
    std::optional<std::string> rechazo() const {
        std::lock_guard bloqueo(recibido_->cerrojo);
        if (!recibido_->respuesta || recibido_->respuesta->ok()) return std::nullopt;
        return recibido_->respuesta->fallo();
    }

private:
    struct Recibido {
        std::mutex cerrojo;
        std::condition_variable aviso;
        int veces = 0;
        std::optional<plataforma::CanalRespuesta::Respuesta> respuesta;
    };
    std::string nombre_;
    Json argumentos_;
    std::shared_ptr<Recibido> recibido_;
    std::shared_ptr<plataforma::CanalRespuesta> canal_;
};

}  // namespace tkvl::prueba

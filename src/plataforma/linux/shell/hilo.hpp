// The main thread: handing work to it from any thread, and the noexcept edge that every
// GTK or WebKit callback goes through.
#pragma once

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tkvl::plataforma::gtk {

// The calling thread becomes the main thread; called once before the loop runs.
void fijar_hilo_principal();
bool en_hilo_principal_ya();
// After the loop has ended nothing more is queued: work is dropped.
void marcar_fin_bucle();

// Queues the work for the main loop (also from the main thread); false when dropped.
bool encolar_en_principal(std::function<void()> trabajo);

// No C++ exception may pass into C code: every callback body runs inside this.
template <class F>
void borde(const char* donde, F&& cuerpo) noexcept {
    try {
        std::forward<F>(cuerpo)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shell (%s): %s\n", donde, e.what());
    } catch (...) {
        std::fprintf(stderr, "shell (%s): error desconocido\n", donde);
    }
}

// Runs the work on the main thread and waits for its result: at once on the main
// thread, else queued with a limit so that a stopped loop cannot hang the caller.
template <class F>
auto en_principal_y_esperar(F trabajo, std::chrono::milliseconds limite = std::chrono::seconds(5))
    -> std::optional<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    if (en_hilo_principal_ya()) return trabajo();
    auto promesa = std::make_shared<std::promise<R>>();
    auto futuro = promesa->get_future();
    const bool encolado = encolar_en_principal([promesa, t = std::move(trabajo)]() mutable {
        try {
            promesa->set_value(t());
        } catch (...) {
            promesa->set_exception(std::current_exception());
        }
    });
    if (!encolado || futuro.wait_for(limite) != std::future_status::ready) return std::nullopt;
    try {
        return futuro.get();
    } catch (...) {
        return std::nullopt;
    }
}

// Window and tray requests from other threads are not waited for: failures of those
// operations are ignored by their callers anyway.
inline bool en_principal_sin_esperar(std::function<bool()> trabajo) {
    if (en_hilo_principal_ya()) return trabajo();
    return encolar_en_principal([t = std::move(trabajo)] { t(); });
}

}  // namespace tkvl::plataforma::gtk

// The two thread pools of the launcher and the helpers that move work between them.
// Worker pool: coroutines of commands and background tasks. Blocking pool: file-system
// work and network transfers, so that no worker thread waits on the disk or a socket.
#pragma once

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <mutex>
#include <optional>

#include <type_traits>
#include <utility>

namespace tkvl {

asio::thread_pool& pool_trabajo();
asio::thread_pool& pool_bloqueo();

// Starts a task on the worker pool; nothing waits for it or keeps a handle on it.
inline void lanzar_tarea(asio::awaitable<void> tarea) {
    asio::co_spawn(pool_trabajo(), std::move(tarea), asio::detached);
}

namespace detalle {
// GCC 12 destroys twice a lambda or aggregate built inside a co_await expression:
// name such values first and move them in.
// co_spawn builds an empty result when the work throws, so a result that has no empty
// value (a Resultado) travels in an optional.
template <class R>
constexpr bool envuelto = !std::is_void_v<R> && !std::is_default_constructible_v<R>;
template <class R>
using Llevado = std::conditional_t<envuelto<R>, std::optional<R>, R>;

template <class R, class F>
auto tarea_de(F trabajo) {
    return [t = std::move(trabajo)]() mutable -> asio::awaitable<Llevado<R>> {
        if constexpr (std::is_void_v<R>) {
            t();
            co_return;
        } else {
            co_return Llevado<R>(t());
        }
    };
}
}  // namespace detalle

// Runs `trabajo` on the blocking pool and resumes the caller on its own executor
// with the result.
template <class F>
auto en_bloqueo(F trabajo) -> asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto tarea = detalle::tarea_de<R>(std::move(trabajo));
    if constexpr (detalle::envuelto<R>) {
        auto llevado = co_await asio::co_spawn(pool_bloqueo(), std::move(tarea), asio::use_awaitable);
        co_return std::move(*llevado);
    } else {
        co_return co_await asio::co_spawn(pool_bloqueo(), std::move(tarea), asio::use_awaitable);
    }
}

// As above, for work that can be told to stop: when the caller is cancelled while the
// work runs, `al_cancelar` is called (on the canceller's thread, so it only flips a flag
// that the work polls) and the caller resumes once the work has returned.
template <class F, class C>
auto en_bloqueo(F trabajo, C al_cancelar) -> asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto estado = co_await asio::this_coro::cancellation_state;
    if (estado.cancelled() != asio::cancellation_type::none) al_cancelar();
    else if (estado.slot().is_connected())
        estado.slot().assign([a = std::move(al_cancelar)](asio::cancellation_type) mutable { a(); });
    auto tarea = detalle::tarea_de<R>(std::move(trabajo));
    // Bound to an empty slot so that the spawn does not take the caller's slot over.
    auto al_terminar = asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable);
    if constexpr (detalle::envuelto<R>) {
        auto llevado = co_await asio::co_spawn(pool_bloqueo(), std::move(tarea), std::move(al_terminar));
        co_return std::move(*llevado);
    } else {
        co_return co_await asio::co_spawn(pool_bloqueo(), std::move(tarea), std::move(al_terminar));
    }
}

namespace detalle {
// The caller's completion, taken by whoever comes first: the work or a cancellation.
template <class H, class R>
class EsperaSoltable {
public:
    explicit EsperaSoltable(H manejador) : manejador_(std::move(manejador)) {}
    void terminar(asio::error_code codigo, R valor) {
        std::optional<H> manejador;
        {
            std::lock_guard bloqueo(cerrojo_);
            if (manejador_) manejador.emplace(std::move(*manejador_));
            manejador_.reset();
        }
        if (!manejador) return;
        auto ejecutor = asio::get_associated_executor(*manejador);
        asio::post(ejecutor, [m = std::move(*manejador), codigo, v = std::move(valor)]() mutable {
            std::move(m)(codigo, std::move(v));
        });
    }
    H& manejador() { return *manejador_; }

private:
    std::mutex cerrojo_;
    std::optional<H> manejador_;
};
}  // namespace detalle

// Runs `trabajo` on the blocking pool. A caller cancelled meanwhile resumes at once with
// asio::error::operation_aborted; the work then finishes on its own and its result is
// dropped. The result type must be default-constructible.
template <class F>
auto en_bloqueo_soltable(F trabajo) -> asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto iniciar = [t = std::move(trabajo)](auto manejador) mutable {
        using H = decltype(manejador);
        auto espera = std::make_shared<detalle::EsperaSoltable<H, R>>(std::move(manejador));
        auto ranura = asio::get_associated_cancellation_slot(espera->manejador());
        if (ranura.is_connected())
            ranura.assign([espera](asio::cancellation_type) { espera->terminar(asio::error::operation_aborted, R{}); });
        asio::post(pool_bloqueo(), [espera, t = std::move(t)]() mutable { espera->terminar({}, t()); });
    };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>, void(asio::error_code, R)>(
        std::move(iniciar), asio::use_awaitable);
}

}  // namespace tkvl

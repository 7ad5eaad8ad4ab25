// The two thread pools of the launcher and the helpers that move work between them.
// Worker pool: coroutines of commands and background tasks. Blocking pool: file-system
// work and network transfers, so that no worker thread waits on the disk or a socket.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <type_traits>
#include <utility>

namespace tkvl {

asio::thread_pool& pool_trabajo();
asio::thread_pool& pool_bloqueo();

// Starts a task on the worker pool; nothing waits for it or keeps a handle on it.
inline void lanzar_tarea(asio::awaitable<void> tarea) {
    asio::co_spawn(pool_trabajo(), std::move(tarea), asio::detached);
}

// Runs `trabajo` on the blocking pool and resumes the caller on its own executor
// with the result.
template <class F>
auto en_bloqueo(F trabajo) -> asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    co_return co_await asio::co_spawn(
        pool_bloqueo(),
        [t = std::move(trabajo)]() mutable -> asio::awaitable<R> {
            if constexpr (std::is_void_v<R>) {
                t();
                co_return;
            } else {
                co_return t();
            }
        },
        asio::use_awaitable);
}

}  // namespace tkvl

#include "base/tareas.hpp"

#include <algorithm>
#include <thread>

namespace tkvl {
namespace {

std::size_t hilos(std::size_t minimo) {
    return std::max<std::size_t>(minimo, std::thread::hardware_concurrency());
}

}  // namespace

asio::thread_pool& pool_trabajo() {
    static asio::thread_pool pool(hilos(2));
    return pool;
}

asio::thread_pool& pool_bloqueo() {
    // Transfers block a thread each; a few parallel reads must not starve file work.
    static asio::thread_pool pool(hilos(4) * 2);
    return pool;
}

}  // namespace tkvl

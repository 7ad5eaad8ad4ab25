// The setup step: runs once on the main thread before any window exists.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tkvl {

// The main window as the setup step creates it.
plataforma::ParametrosVentana parametros_principal();

// The background tasks in their start order, each with a name for the log and tests.
struct TareaArranque {
    std::string nombre;
    std::function<asio::awaitable<void>()> crear;
};
std::vector<TareaArranque> tareas_de_arranque();

// Starts a task detached on the worker pool.
using LanzarTarea = std::function<void(const TareaArranque&)>;

// Best effort throughout: every failure is logged or passed over.
void setup(bool oculto, std::shared_ptr<plataforma::Aplicacion> aplicacion, const LanzarTarea& lanzar = {});

}  // namespace tkvl

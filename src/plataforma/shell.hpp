// Starting the application shell: the single-instance guard, the command handler,
// the setup step and the exit hook, then the main loop on the calling thread.
#pragma once

#include "base/resultado.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/comando.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tkvl::plataforma {

struct ArranqueShell {
    // The product name (notifications) and the application identifier (the
    // single-instance guard).
    std::string producto;
    std::string identificador;
    // The page's content security policy, sent with every page file.
    std::string politica_contenido;
    // Whether the page of a window, from an origin, may call an operation (a command
    // name or one of the shell's own: "escuchar", "dejar_de_escuchar", "arrastrar").
    std::function<bool(std::string_view ventana, std::string_view origen, std::string_view operacion)> permitido;
    // Runs in the first process when a second one starts (which then ends).
    std::function<void(std::vector<std::string> argumentos, std::filesystem::path carpeta)> segunda_instancia;
    // Every page command that the window's capability grants; false: no such command.
    std::function<bool(LlamadaComando)> despachar;
    // Runs once on the main thread before any window exists.
    std::function<void(std::shared_ptr<Aplicacion>)> setup;
    // Runs once as the main loop ends.
    std::function<void()> al_salir;
};

// Runs until the launcher ends; the loop's exit code, or why not: the application could
// not be built, or a second start could not hand its command line over.
Resultado<int> ejecutar_shell(std::vector<std::string> argumentos, ArranqueShell arranque);

}  // namespace tkvl::plataforma

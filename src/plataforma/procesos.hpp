// Starting child processes: arguments, extra environment, captured output, a time
// limit, or a detached start that nobody waits for.
#pragma once

#include "base/resultado.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tkvl::plataforma {

class ArchivoRetenido;

struct OrdenProceso {
    // A path, or a bare name looked up on PATH.
    std::filesystem::path programa;
    std::vector<std::string> argumentos;
    // Set in the child's environment over the inherited one.
    std::vector<std::pair<std::string, std::string>> entorno;
    bool capturar_salida = false;
    // 0: none. At the limit the child (and what it started) is killed.
    std::chrono::milliseconds limite{0};
    // In a session of its own, not waited for; nothing is captured.
    bool separado = false;
    // Runs the program held open here instead of opening `programa` again (which is
    // then only its name for the child), so that what runs is what was read.
    const ArchivoRetenido* abierto = nullptr;
};

// How a started child ended.
struct FinProceso {
    // The exit code when it ended by itself; none when it was killed or not waited for.
    std::optional<int> codigo;
    bool agotado = false;  // killed at the time limit
    std::string salida;    // standard output, when captured
};

// Blocks until the child ends or the limit passes (a detached start returns at once). The
// failure is why it did not start.
Resultado<FinProceso> ejecutar(const OrdenProceso& orden);

// For the launcher's way out: kills every child that `ejecutar` is waiting for, with what
// it started, and starts no more of them, so that none outlives the launcher. Detached
// starts are left alone.
void terminar_hijos();

// The first executable file of that name in the folders of PATH.
std::optional<std::filesystem::path> buscar_en_path(std::string_view nombre);

}  // namespace tkvl::plataforma

// The single-instance guard: a lock file and a Unix socket in the user's runtime
// folder. The first process holds the lock and listens; a later one hands its
// command line over the socket and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl::plataforma::gtk {

using AlSegundoArranque = std::function<void(std::vector<std::string> argumentos, std::filesystem::path carpeta)>;

class GuardiaInstancia {
public:
    virtual ~GuardiaInstancia() = default;
    // Hands every later start, also one that came before this call, to `al_segundo` on
    // the main thread.
    virtual void escuchar(AlSegundoArranque al_segundo) = 0;
};

struct TomaInstancia {
    bool segunda = false;                        // another process holds the guard
    std::unique_ptr<GuardiaInstancia> guardia;   // set for the first process
    // Why there is no guard; for a second start, why it was not handed over (empty
    // when the first one took it).
    std::string aviso;
};

// What a later start hands over: one line of JSON with its arguments and working folder.
struct AvisoSegunda {
    std::vector<std::string> argumentos;
    std::filesystem::path carpeta;
};
// The line as a peer sent it (without its line feed); none when it is not such a message.
std::optional<AvisoSegunda> leer_aviso_segunda(std::string_view linea);

// `nombre` names the lock and the socket (the application identifier).
TomaInstancia tomar_instancia(const std::string& nombre, const std::vector<std::string>& argumentos);

}  // namespace tkvl::plataforma::gtk

#include "juego/conectar.hpp"

#include <string_view>

namespace tkvl {
namespace {

constexpr std::string_view sin_conexion = "Entrar a la ciudad desde el launcher aún no está disponible en esta versión.";

}  // namespace

// Starting FiveM is not built yet: the command refuses, and any other caller is told
// plainly that nothing was started.
std::optional<std::string> conectar_pendiente() { return std::string(sin_conexion); }

asio::awaitable<Json> conectar() { co_return Json{{"ok", false}, {"error", sin_conexion}}; }

}  // namespace tkvl

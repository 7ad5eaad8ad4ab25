// A command call from the page: name, argument object and a one-shot reply channel.
#pragma once

#include "base/json.hpp"
#include "base/resultado.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tkvl::plataforma {

// Takes exactly one answer, a JSON value or the text of a refusal; later answers are
// dropped, and each call says only whether its answer was the one taken. Usable from
// any thread.
class CanalRespuesta {
public:
    using Respuesta = Resultado<Json>;
    explicit CanalRespuesta(std::function<void(Respuesta)> entregar) : entregar_(std::move(entregar)) {}

    bool responder(Json valor) { return entregar(Respuesta(std::move(valor))); }
    bool rechazar(std::string motivo) { return entregar(Respuesta(Fallo{std::move(motivo)})); }
    bool respondido() const { return usado_.load(); }

private:
    bool entregar(Respuesta respuesta) {
        if (usado_.exchange(true)) return false;
        auto entregar = std::move(entregar_);
        if (entregar) entregar(std::move(respuesta));
        return true;
    }
    std::atomic<bool> usado_{false};
    std::function<void(Respuesta)> entregar_;
};

struct LlamadaComando {
    std::string nombre;
    Json argumentos = Json::object();
    std::shared_ptr<CanalRespuesta> respuesta;
};

// The reply of a command that ran and failed, with the text the page shows.
inline Json respuesta_fallo(std::string_view error) { return Json{{"ok", false}, {"error", error}}; }

// The value under `clave`, of whatever JSON kind. When the key is missing the call is
// refused here and none is given: the command must then do nothing at all.
inline std::optional<Json> leer_argumento(const LlamadaComando& llamada, std::string_view clave) {
    if (llamada.argumentos.is_object()) {
        const auto it = llamada.argumentos.find(clave);
        if (it != llamada.argumentos.end()) return *it;
    }
    if (llamada.respuesta)
        llamada.respuesta->rechazar("Falta el argumento «" + std::string(clave) + "» del comando «" + llamada.nombre +
                                    "».");
    return std::nullopt;
}

}  // namespace tkvl::plataforma

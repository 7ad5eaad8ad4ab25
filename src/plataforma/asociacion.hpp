// The shell's URL protocol associations: which program opens a scheme's links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tkvl::plataforma {

enum class DatoAsociacion { nombre, comando };

// The registered handler's display name or command line; none when the scheme has no
// handler or the handler does not say.
std::optional<std::string> consultar_asociacion(std::string_view esquema, DatoAsociacion dato);

}  // namespace tkvl::plataforma

// The embedded page files, served under tkvl://localhost/ with the page's policy.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace tkvl::plataforma::gtk {

inline constexpr const char* esquema_pagina = "tkvl";
inline constexpr const char* raiz_pagina = "tkvl://localhost/";

// Registers the scheme on the context; every response carries the policy.
void registrar_esquema(WebKitWebContext* contexto, std::string politica);

struct ArchivoPagina {
    std::string tipo;   // content type
    std::string datos;  // decompressed bytes
};
// The page file of a path under the root ("/index.html"); none for an unknown path.
std::optional<ArchivoPagina> archivo_pagina(std::string_view ruta);

}  // namespace tkvl::plataforma::gtk

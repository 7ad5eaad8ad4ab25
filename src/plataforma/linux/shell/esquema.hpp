// The embedded page files, served under tkvl://localhost/ with the page's policy.
#pragma once

#include "base/incrustado.hpp"
#include "plataforma/aplicacion.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl::plataforma::gtk {

inline constexpr const char* esquema_pagina = "tkvl";
inline std::string raiz_pagina() { return std::string(origen_pagina) + "/"; }

// The files served: an embedded set and the folder of theirs that is the root.
struct PaginaServida {
    std::span<const incrustado::ArchivoIncrustado> archivos;
    std::string carpeta;  // e.g. "ui"
};
// The launcher's page: the embedded ui/ folder.
PaginaServida pagina_del_launcher();

// Registers the scheme on the context; every response carries the policy.
void registrar_esquema(WebKitWebContext* contexto, std::string politica, PaginaServida pagina);

// The origins ("scheme://host[:port]") a directive of the policy names, e.g. "img-src";
// keywords, schemes and wildcards are left out.
std::vector<std::string> origenes_de_directiva(std::string_view politica, std::string_view directiva);

struct ArchivoPagina {
    std::string tipo;   // content type
    std::string datos;  // decompressed bytes
};
// The page file of a path under the root ("/index.html"); none for an unknown path.
std::optional<ArchivoPagina> archivo_pagina(const PaginaServida& pagina, std::string_view ruta);

}  // namespace tkvl::plataforma::gtk

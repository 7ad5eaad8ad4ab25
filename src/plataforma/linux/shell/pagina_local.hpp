// The web context and view settings for the one local page the launcher shows: nothing
// kept on disk, no caches sized for browsing, no back-forward page cache, and the web
// process's memory given back early.
#pragma once

#include "plataforma/linux/shell/compat.hpp"

namespace tkvl::plataforma::gtk {

// Before the first web view: also sets the network process's memory settings.
WebKitWebContext* contexto_pagina_local();
WebKitSettings* ajustes_pagina_local();

}  // namespace tkvl::plataforma::gtk

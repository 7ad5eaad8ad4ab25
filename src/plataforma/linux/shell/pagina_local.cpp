#include "plataforma/linux/shell/pagina_local.hpp"

#include <string_view>

namespace tkvl::plataforma::gtk {
namespace {

// The page needs some 30 MB of its own; from a third of this WebKit drops its caches,
// from half it also collects garbage at once. Never a kill threshold: a web process
// ended for its size would leave the window blank.
constexpr guint limite_memoria_mb = 256;
// Each check reads the whole of /proc/self/smaps (some 30 ms of CPU for the web
// process); one page grows slowly, and behind the tray this is most of what it spends.
constexpr double comprobar_memoria_cada_s = 120;

WebKitMemoryPressureSettings* ajustes_memoria() {
    WebKitMemoryPressureSettings* memoria = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memoria, limite_memoria_mb);
    webkit_memory_pressure_settings_set_poll_interval(memoria, comprobar_memoria_cada_s);
    return memoria;
}

// Hidden in the tray, the page's timers fire ever less often; they run as before once
// it shows again.
constexpr std::string_view temporizadores_ocultos = "HiddenPageDOMTimerThrottlingAutoIncreases";

}  // namespace

WebKitWebContext* contexto_pagina_local() {
    WebKitMemoryPressureSettings* memoria = ajustes_memoria();
    // The network process starts with the first view and reads this then.
    webkit_website_data_manager_set_memory_pressure_settings(memoria);
    // Nothing on disk: no cookies, caches or storage of its own.
    WebKitWebContext* contexto = contexto_efimero(memoria);
    webkit_memory_pressure_settings_free(memoria);
    // One document that never navigates: no memory cache sized for browsing.
    webkit_web_context_set_cache_model(contexto, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return contexto;
}

WebKitSettings* ajustes_pagina_local() {
    WebKitSettings* ajustes = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(ajustes, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(ajustes, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(ajustes, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(ajustes, FALSE);
    // There is no page to go back to.
    webkit_settings_set_enable_page_cache(ajustes, FALSE);
    activar_rasgo(ajustes, temporizadores_ocultos);
    return ajustes;
}

}  // namespace tkvl::plataforma::gtk

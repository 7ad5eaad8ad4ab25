// What the web view's own right-click menu may show over the launcher's page.
#pragma once

#include <webkit2/webkit2.h>

namespace tkvl::plataforma::gtk {

// Leaves only the editing items (cut, copy, paste, delete, select all) that a text field or
// a selection offers; navigation, reloading, links, pictures, media and the inspector are a
// browser's, not a launcher's. Returns whether any item is left to show.
bool recortar_menu_contextual(WebKitContextMenu* menu);

}  // namespace tkvl::plataforma::gtk

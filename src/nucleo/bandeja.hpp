// The tray icon: its status text and menu.
#pragma once

namespace tkvl {

// Rebuilds the tooltip and the menu of the icon; callable from any thread.
void refrescar_bandeja();

}  // namespace tkvl

#include "plataforma/linux/shell/menu_contextual.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace tkvl::plataforma::gtk {
namespace {

constexpr std::array acciones_de_edicion = {
    WEBKIT_CONTEXT_MENU_ACTION_CUT,    WEBKIT_CONTEXT_MENU_ACTION_COPY,       WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
};

bool de_edicion(WebKitContextMenuItem* item) {
    return std::ranges::find(acciones_de_edicion, webkit_context_menu_item_get_stock_action(item)) !=
           acciones_de_edicion.end();
}

}  // namespace

bool recortar_menu_contextual(WebKitContextMenu* menu) {
    // Collected first: removing while walking the list would free the node being walked.
    std::vector<WebKitContextMenuItem*> fuera;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        if (!de_edicion(item)) fuera.push_back(item);
    }
    for (auto* item : fuera) webkit_context_menu_remove(menu, item);
    return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace tkvl::plataforma::gtk

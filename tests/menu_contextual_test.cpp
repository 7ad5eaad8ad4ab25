/*
 * Builds real WebKit context menus from lists of stock actions, passes them through
 * recortar_menu_contextual and compares what is left with an expected list. The helper turns a
 * plain vector into a menu and back, so the test itself is a table of menus before and after. In
 * that table cut, copy, paste, delete and select all stay, while navigation, image, link,
 * inspection and input entries go, and so do the separators.
 */
#include "plataforma/linux/shell/menu_contextual.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tkvl::plataforma::gtk {
namespace {

using Acciones = std::vector<WebKitContextMenuAction>;

// An action of NO_ACTION in the input becomes a separator, and WebKit reports a separator as
// NO_ACTION too. One left behind would therefore show up as an extra element in the returned list.
Acciones recortado(const Acciones& acciones, bool* queda = nullptr) {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (auto accion : acciones) {
        webkit_context_menu_append(menu, accion == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                             ? webkit_context_menu_item_new_separator()
                                             : webkit_context_menu_item_new_from_stock_action(accion));
    }
    const bool hay = recortar_menu_contextual(menu);
    if (queda) *queda = hay;
    Acciones restantes;
    // The list belongs to the menu: it is not freed here, and it has to be read before the unref
    // below.
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next)
        restantes.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(l->data)));
    g_object_unref(menu);
    return restantes;
}

TEST(MenuContextual, SoloQuedaLaEdicion) {
    const struct {
        const char* donde;
        Acciones menu;
        Acciones queda;
    } casos[] = {
        {"la página",
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_STOP,
          WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
          WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         {}},
        {"una imagen",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
          WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD},
         {}},
        {"un enlace",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
         {}},
        {"un texto elegido", {WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
                              WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
         {WEBKIT_CONTEXT_MENU_ACTION_COPY}},
        {"un campo de texto",
         {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
          WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
          WEBKIT_CONTEXT_MENU_ACTION_UNICODE},
         {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
    };
    for (const auto& caso : casos) {
        bool queda = true;
        EXPECT_EQ(recortado(caso.menu, &queda), caso.queda) << caso.donde;
        // The returned flag must agree with the list. The page case leaves nothing, so it has to
        // be false; the chosen text keeps its copy entry, so it has to be true.
        EXPECT_EQ(queda, !caso.queda.empty()) << caso.donde;
    }
}

}  // namespace
}  // namespace tkvl::plataforma::gtk

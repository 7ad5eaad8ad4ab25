#include "plataforma/linux/shell/bandeja_gtk.hpp"

#include "plataforma/linux/shell/compat.hpp"
#include "plataforma/linux/shell/hilo.hpp"

namespace tkvl::plataforma::gtk {
namespace {

EventoBandeja::Boton boton_de(guint boton) {
    switch (boton) {
        case 1: return EventoBandeja::Boton::izquierdo;
        case 2: return EventoBandeja::Boton::central;
        default: return EventoBandeja::Boton::derecho;
    }
}

}  // namespace

BandejaGtk::BandejaGtk(ParametrosBandeja parametros, GdkPixbuf* imagen) : parametros_(std::move(parametros)) {
    // No gtk_status_icon_set_name: GTK renames the icon's window class by unmapping and
    // remaking the window it has just shown, before the tray maps it, and GDK then fails
    // its freeze count at that first map. The name is only a sorting hint for trays.
    icono_ = icono_nuevo(imagen);
    // The title names the icon for assistive tools: the tooltip's first line.
    icono_titulo(icono_, parametros_.tooltip.substr(0, parametros_.tooltip.find('\n')).c_str());
    icono_tooltip(icono_, parametros_.tooltip.c_str());
    g_signal_connect(icono_, "popup-menu", G_CALLBACK(al_abrir_menu), this);
    g_signal_connect(icono_, "button-press-event", G_CALLBACK(al_pulsar), this);
    g_signal_connect(icono_, "button-release-event", G_CALLBACK(al_soltar), this);
    icono_visible(icono_, true);
}

BandejaGtk::~BandejaGtk() {
    soltar_menu();
    g_signal_handlers_disconnect_by_data(icono_, this);
    icono_visible(icono_, false);
    g_object_unref(icono_);
}

void BandejaGtk::cambiar_tooltip(std::string texto) {
    parametros_.tooltip = std::move(texto);
    // Setting it would show it again at once, over the open menu: it waits for the close.
    if (!menu_visible_) icono_tooltip(icono_, parametros_.tooltip.c_str());
}

void BandejaGtk::soltar_menu() {
    if (!menu_abierto_) return;
    g_signal_handlers_disconnect_by_data(menu_abierto_, this);
    gtk_widget_destroy(menu_abierto_);
    menu_abierto_ = nullptr;
}

// The menu is built afresh at each opening from the entries last set.
void BandejaGtk::cambiar_menu(Menu menu) { parametros_.menu = std::move(menu); }

void BandejaGtk::al_abrir_menu(GtkStatusIcon*, guint, guint, gpointer datos) noexcept {
    auto* b = static_cast<BandejaGtk*>(datos);
    borde("menú de la bandeja", [&] {
        b->soltar_menu();
        GtkWidget* menu = gtk_menu_new();
        b->menu_abierto_ = menu;
        for (const auto& entrada : b->parametros_.menu) {
            GtkWidget* elemento = nullptr;
            switch (entrada.tipo) {
                case EntradaMenu::Tipo::separador: elemento = gtk_separator_menu_item_new(); break;
                case EntradaMenu::Tipo::casilla:
                    elemento = gtk_check_menu_item_new_with_label(entrada.texto.c_str());
                    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(elemento), entrada.marcada);
                    break;
                case EntradaMenu::Tipo::elemento: elemento = gtk_menu_item_new_with_label(entrada.texto.c_str()); break;
            }
            gtk_widget_set_sensitive(elemento, entrada.activa);
            if (entrada.tipo != EntradaMenu::Tipo::separador) {
                g_object_set_data_full(G_OBJECT(elemento), "tkvl-id", g_strdup(entrada.id.c_str()), g_free);
                g_signal_connect(elemento, "activate", G_CALLBACK(al_elegir), b);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), elemento);
        }
        gtk_widget_show_all(menu);
        // The icon's tooltip sits where the menu opens, over its last entries: none while
        // the menu is open. A pointer resting on the icon would bring it up otherwise.
        g_signal_connect(menu, "deactivate", G_CALLBACK(al_cerrar_menu), b);
        icono_con_tooltip(b->icono_, false);
        b->menu_visible_ = true;
        gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
        // A popup that could not take the pointer shows nothing and never closes.
        if (!gtk_widget_get_mapped(menu)) al_cerrar_menu(GTK_MENU_SHELL(menu), b);
    });
}

void BandejaGtk::al_cerrar_menu(GtkMenuShell*, gpointer datos) noexcept {
    auto* b = static_cast<BandejaGtk*>(datos);
    borde("cierre del menú de la bandeja", [&] {
        b->menu_visible_ = false;
        icono_tooltip(b->icono_, b->parametros_.tooltip.c_str());
    });
}

void BandejaGtk::al_elegir(GtkMenuItem* elemento, gpointer datos) noexcept {
    auto* b = static_cast<BandejaGtk*>(datos);
    borde("entrada del menú", [&] {
        const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(elemento), "tkvl-id"));
        if (id && b->parametros_.al_menu) {
            // The handler may replace the menu: it runs after this activation has finished.
            auto manejador = b->parametros_.al_menu;
            encolar_en_principal([manejador, texto = std::string(id)] { manejador(texto); });
        }
    });
}

gboolean BandejaGtk::al_pulsar(GtkStatusIcon*, GdkEventButton* evento, gpointer datos) noexcept {
    auto* b = static_cast<BandejaGtk*>(datos);
    borde("pulsación en la bandeja", [&] {
        EventoBandeja e;
        e.boton = boton_de(evento->button);
        e.tipo = evento->type == GDK_2BUTTON_PRESS ? EventoBandeja::Tipo::doble_clic : EventoBandeja::Tipo::clic;
        e.soltado = false;
        if (evento->type == GDK_BUTTON_PRESS || evento->type == GDK_2BUTTON_PRESS) b->clic(e);
    });
    return FALSE;  // GTK still opens the menu on the right button
}

gboolean BandejaGtk::al_soltar(GtkStatusIcon*, GdkEventButton* evento, gpointer datos) noexcept {
    auto* b = static_cast<BandejaGtk*>(datos);
    borde("clic en la bandeja", [&] {
        EventoBandeja e;
        e.boton = boton_de(evento->button);
        e.tipo = EventoBandeja::Tipo::clic;
        e.soltado = true;
        b->clic(e);
    });
    return FALSE;
}

void BandejaGtk::clic(const EventoBandeja& evento) {
    if (parametros_.al_clic) parametros_.al_clic(evento);
}

}  // namespace tkvl::plataforma::gtk

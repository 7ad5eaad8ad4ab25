// The tray icon on an X11 tray (XEmbed): tooltip, a menu on the right button, clicks.
#pragma once

#include "plataforma/aplicacion.hpp"

#include <gtk/gtk.h>

namespace tkvl::plataforma::gtk {

// Main thread only.
class BandejaGtk {
public:
    BandejaGtk(ParametrosBandeja parametros, GdkPixbuf* imagen);
    ~BandejaGtk();
    BandejaGtk(const BandejaGtk&) = delete;
    BandejaGtk& operator=(const BandejaGtk&) = delete;

    void cambiar_tooltip(std::string texto);
    void cambiar_menu(Menu menu);

private:
    static void al_abrir_menu(GtkStatusIcon*, guint boton, guint tiempo, gpointer) noexcept;
    static gboolean al_pulsar(GtkStatusIcon*, GdkEventButton*, gpointer) noexcept;
    static gboolean al_soltar(GtkStatusIcon*, GdkEventButton*, gpointer) noexcept;
    static void al_elegir(GtkMenuItem*, gpointer) noexcept;
    static void al_cerrar_menu(GtkMenuShell*, gpointer) noexcept;
    void soltar_menu();
    void clic(const EventoBandeja& evento);

    ParametrosBandeja parametros_;
    GtkStatusIcon* icono_ = nullptr;
    GtkWidget* menu_abierto_ = nullptr;
    bool menu_visible_ = false;
};

}  // namespace tkvl::plataforma::gtk

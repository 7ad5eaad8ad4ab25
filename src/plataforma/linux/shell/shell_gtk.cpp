// The shell's start: the single-instance guard before anything else, then GTK, the
// notification service, the setup step and the main loop.
#include "plataforma/shell.hpp"

#include "plataforma/linux/shell/arranque_gtk.hpp"
#include "plataforma/linux/shell/aplicacion_gtk.hpp"
#include "plataforma/linux/shell/hilo.hpp"
#include "plataforma/linux/shell/instancia.hpp"
#include "plataforma/linux/shell/notificaciones.hpp"

#include <cstdio>

namespace tkvl::plataforma {

Resultado<int> ejecutar_shell(std::vector<std::string> argumentos, ArranqueShell arranque) {
    return gtk::ejecutar_shell_con(std::move(argumentos), std::move(arranque), gtk::pagina_del_launcher());
}

Resultado<int> gtk::ejecutar_shell_con(std::vector<std::string> argumentos, ArranqueShell arranque,
                                       PaginaServida pagina) {
    // WebKit would open a remote inspector on these, letting any local program drive
    // the page; nothing has started a thread yet.
    for (const char* nombre : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}) g_unsetenv(nombre);
    // Drawn without compositing: the web process takes half the memory and the page is up sooner.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    // A second start only hands its command line over: no display, no setup step. One
    // that could not says why.
    auto instancia = gtk::tomar_instancia(arranque.identificador, argumentos);
    if (instancia.segunda) {
        if (!instancia.aviso.empty()) return Fallo{instancia.aviso};
        return 0;
    }
    if (!instancia.guardia) std::fprintf(stderr, "sin guardia de instancia única: %s\n", instancia.aviso.c_str());

    gtk::fijar_hilo_principal();
    if (!gtk_init_check(nullptr, nullptr)) return Fallo{"no se puede abrir la pantalla"};
    gtk::iniciar_notificaciones(arranque.producto.c_str());

    auto servicios = std::make_shared<gtk::ServiciosPuente>();
    servicios->permitido = std::move(arranque.permitido);
    servicios->despachar = std::move(arranque.despachar);
    auto app = std::make_shared<gtk::AplicacionGtk>(std::move(arranque.politica_contenido), std::move(pagina), servicios);

    if (instancia.guardia && arranque.segunda_instancia)
        instancia.guardia->escuchar(std::move(arranque.segunda_instancia));
    if (arranque.setup) gtk::borde("setup", [&] { arranque.setup(app); });

    const int codigo = app->ejecutar();
    if (arranque.al_salir) gtk::borde("al salir", [&] { arranque.al_salir(); });
    gtk::marcar_fin_bucle();
    app->desmontar();
    gtk::terminar_notificaciones();
    instancia.guardia.reset();
    return codigo;
}

}  // namespace tkvl::plataforma

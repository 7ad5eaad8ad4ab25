#!/usr/bin/python3
# Opens a page in WebKitGTK (the launcher's engine) and prints what a script returns:
#   palabra_larga_webkit.py URL PREPARADO MEDIDA
# PREPARADO is an expression that turns true once the page is ready; MEDIDA an expression
# run once then, whose string value is printed. Gives up after 300 s.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url, preparado, medida = sys.argv[1:4]
ventana = Gtk.Window(default_width=1240, default_height=760)
vista = WebKit2.WebView()
ventana.add(vista)
ventana.show_all()
salida = {"codigo": 1}


def valor(fuente, hecho):
    vista.evaluate_javascript(fuente, -1, None, None, None,
                              lambda v, r: hecho(v.evaluate_javascript_finish(r).to_string()))


def mirar():
    def listo(texto):
        if texto == "true":
            valor(medida, fin)
        else:
            GLib.timeout_add(100, mirar)
    valor("String(!!(" + preparado + "))", listo)
    return False


def fin(texto):
    print(texto, flush=True)
    salida["codigo"] = 0
    Gtk.main_quit()


def tarde():
    print("sin respuesta en 300 s", file=sys.stderr)
    Gtk.main_quit()


vista.connect("load-changed", lambda v, e: e == WebKit2.LoadEvent.FINISHED and GLib.timeout_add(100, mirar))
GLib.timeout_add_seconds(300, tarde)
vista.load_uri(url)
Gtk.main()
sys.exit(salida["codigo"])

#!/usr/bin/python3
# Finds things on the screen by name through the accessibility bus (AT-SPI), for the
# end-to-end library (comun.sh). Debian's python3 with python3-gi and gir1.2-atspi-2.0.
#
#   accesible.py [--app NOMBRE] lugar NOMBRE [LIMITE]   "x y ancho alto" of the first shown
#                                                    element named NOMBRE (or showing it)
#   accesible.py [--app NOMBRE] contenedor NOMBRE [LIMITE]   the same for the element that
#                                                    holds it (the bar around a button)
#   accesible.py [--app NOMBRE] texto                all shown text and names, one a line
#   accesible.py [--app NOMBRE] esperar-texto TEXTO [LIMITE]
#   accesible.py [--app NOMBRE] esperar-sin-texto TEXTO [LIMITE]
#   accesible.py [--app NOMBRE] marcada NOMBRE [LIMITE]   exit 0 when the element is checked
#   accesible.py [--app NOMBRE] arbol                the tree, for reading a failure
#
# An element matches NOMBRE when its accessible name, or its own text, equals NOMBRE once
# spaces are folded and case ignored; menu entries and page elements alike. The shown
# text is every element's name and the text of the elements the page exposes (headings,
# paragraphs, buttons, groups...); of a whole region (header, main, footer), only the
# stretch between its first and last shown elements. LIMITE is in seconds (default
# 10): the lookups retry until then, since the page and menus appear a moment after asked.
# Exit 1 when nothing matched in time, 2 on a usage error, 3 when the application is not
# on the bus.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Trees of a page run to a few thousand nodes; deeper than this is a loop.
PROFUNDIDAD = 60


def doblar(texto):
    """Spaces folded and case ignored: the page shows some names in capitals."""
    return " ".join((texto or "").split()).casefold()


def aplicaciones(nombre):
    escritorio = Atspi.get_desktop(0)
    for i in range(escritorio.get_child_count()):
        app = escritorio.get_child_at_index(i)
        try:
            if app is not None and app.get_name() == nombre:
                yield app
        except GLib.Error:
            continue


def tiene_estado(nodo, *estados):
    try:
        conjunto = nodo.get_state_set()
        return all(conjunto.contains(e) for e in estados)
    except GLib.Error:
        return False


def mostrado(nodo):
    return tiene_estado(nodo, Atspi.StateType.SHOWING, Atspi.StateType.VISIBLE)


def texto_propio(nodo):
    try:
        if "Text" not in nodo.get_interfaces():
            return ""
        # U+FFFC stands where a child element sits in its parent's text.
        return (Atspi.Text.get_text(nodo, 0, -1) or "").replace("\ufffc", " ")
    except (GLib.Error, TypeError):
        return ""


# A page region's text holds everything inside it, even what is not shown (a view that
# has faded out, its elements gone from the tree). Its shown part is the stretch from its
# first shown element to its last: the shortest stretch that holds their texts in order.
REGIONES = {Atspi.Role.LANDMARK, Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME}


def tramo_mostrado(texto, partes):
    mejor = None
    inicio = texto.find(partes[0])
    while inicio >= 0:
        fin = inicio + len(partes[0])
        for parte in partes[1:]:
            k = texto.find(parte, fin)
            if k < 0:
                fin = -1
                break
            fin = k + len(parte)
        if fin < 0:
            break
        if mejor is None or fin - inicio < mejor[1] - mejor[0]:
            mejor = (inicio, fin)
        inicio = texto.find(partes[0], inicio + 1)
    return texto[mejor[0]:mejor[1]] if mejor else ""


def texto_mostrado(nodo):
    texto = texto_propio(nodo)
    if rol(nodo) not in REGIONES or not texto.strip():
        return texto
    partes = [t for t in (texto_propio(h) for h in hijos_de(nodo) if mostrado(h)) if t.strip()]
    return tramo_mostrado(texto, partes) if partes else ""


def rol(nodo):
    try:
        return nodo.get_role()
    except GLib.Error:
        return None


def recorrer(nodo, profundidad=0, en_documento=False):
    """Every node below `nodo` (itself included), depth first. Inside a web page the
    parts that are not shown are left out; GTK's own containers do not all say whether
    they are shown, so outside a page everything is walked."""
    if nodo is None or profundidad > PROFUNDIDAD:
        return
    en_documento = en_documento or rol(nodo) == Atspi.Role.DOCUMENT_WEB
    if en_documento and not mostrado(nodo):
        return
    yield nodo
    try:
        hijos = nodo.get_child_count()
    except GLib.Error:
        return
    for i in range(hijos):
        try:
            hijo = nodo.get_child_at_index(i)
        except GLib.Error:
            continue
        yield from recorrer(hijo, profundidad + 1, en_documento)


def nodos(app_nombre):
    hubo_app = False
    for app in aplicaciones(app_nombre):
        hubo_app = True
        yield from recorrer(app)
    if not hubo_app:
        raise LookupError(app_nombre)


def nombre_de(nodo):
    try:
        return doblar(nodo.get_name())
    except GLib.Error:
        return ""


def coincide(nodo, buscado):
    return nombre_de(nodo) == buscado or doblar(texto_propio(nodo)) == buscado


def lugar(nodo):
    if rol(nodo) == Atspi.Role.APPLICATION or not mostrado(nodo):
        return None
    try:
        r = nodo.get_extents(Atspi.CoordType.SCREEN)
    except GLib.Error:
        return None
    if r.width <= 0 or r.height <= 0:
        return None
    return r


def hijos_de(nodo):
    # A child that left the tree between the count and the read comes back as None.
    try:
        return [h for h in (nodo.get_child_at_index(i) for i in range(nodo.get_child_count())) if h is not None]
    except GLib.Error:
        return []


def buscar_en(nodo, buscado):
    """The first shown match in reading order; within a match, a match inside it (the
    button rather than the bar that holds it)."""
    for candidato in recorrer(nodo):
        if coincide(candidato, buscado) and lugar(candidato) is not None:
            for hijo in hijos_de(candidato):
                dentro = buscar_en(hijo, buscado)
                if dentro is not None:
                    return dentro
            return candidato
    return None


def buscar(app, buscado, contenedor=False):
    """The screen box of the element that matches (or of the element holding it), or None."""
    hubo_app = False
    for aplicacion in aplicaciones(app):
        hubo_app = True
        encontrado = buscar_en(aplicacion, buscado)
        if encontrado is not None and contenedor:
            try:
                encontrado = encontrado.get_parent()
            except GLib.Error:
                encontrado = None
        if encontrado is not None:
            return lugar(encontrado)
    if not hubo_app:
        raise LookupError(app)
    return None


def textos(app):
    """What is shown: each element's text, and the name of those named (buttons)."""
    for nodo in nodos(app):
        if not mostrado(nodo):
            continue
        t = " ".join(texto_mostrado(nodo).split())
        if t:
            yield t
        try:
            nombre = " ".join((nodo.get_name() or "").split())
        except GLib.Error:
            nombre = ""
        if nombre and nombre != t:
            yield nombre


def marcada(app, buscado):
    for nodo in nodos(app):
        if coincide(nodo, buscado):
            try:
                return nodo.get_state_set().contains(Atspi.StateType.CHECKED)
            except GLib.Error:
                return False
    return None


def reintentar(limite, prueba):
    fin = time.monotonic() + limite
    while True:
        try:
            resultado = prueba()
        except LookupError:
            resultado = None
            if time.monotonic() >= fin:
                raise
        if resultado:
            return resultado
        if time.monotonic() >= fin:
            return None
        time.sleep(0.2)


def imprimir_arbol(app):
    for aplicacion in aplicaciones(app):
        pila = [(aplicacion, 0)]
        while pila:
            nodo, nivel = pila.pop()
            try:
                nombre_rol, nombre = nodo.get_role_name(), nodo.get_name()
            except GLib.Error:
                nombre_rol, nombre = "?", "?"
            texto = " ".join(texto_propio(nodo).split())[:60]
            print(f"{'  ' * nivel}{nombre_rol} «{nombre}» {texto!r}")
            if nivel < PROFUNDIDAD:
                try:
                    hijos = [nodo.get_child_at_index(i) for i in range(nodo.get_child_count())]
                except GLib.Error:
                    hijos = []
                pila.extend((h, nivel + 1) for h in reversed(hijos) if h is not None)


def main(argumentos):
    app = "toravel-kelvane-launcher"
    if argumentos[:1] == ["--app"] and len(argumentos) >= 2:
        app, argumentos = argumentos[1], argumentos[2:]
    if not argumentos:
        print(__doc__, file=sys.stderr)
        return 2
    orden, resto = argumentos[0], argumentos[1:]
    limite = 10.0

    def con_limite(n):
        nonlocal limite
        if len(resto) > n:
            limite = float(resto[n])

    try:
        if orden in ("lugar", "contenedor") and resto:
            con_limite(1)
            r = reintentar(limite, lambda: buscar(app, doblar(resto[0]), orden == "contenedor"))
            if r is None:
                return 1
            print(r.x, r.y, r.width, r.height)
            return 0
        if orden == "texto":
            for t in textos(app):
                print(t)
            return 0
        if orden == "esperar-texto" and resto:
            con_limite(1)
            buscado = doblar(resto[0])
            return 0 if reintentar(limite, lambda: any(buscado in doblar(t) for t in textos(app))) else 1
        if orden == "esperar-sin-texto" and resto:
            con_limite(1)
            buscado = doblar(resto[0])
            return 0 if reintentar(limite, lambda: not any(buscado in doblar(t) for t in textos(app))) else 1
        if orden == "marcada" and resto:
            con_limite(1)
            buscado = doblar(resto[0])
            # Found at all ends the wait; checked or not is the answer.
            estado = reintentar(limite, lambda: (lambda m: None if m is None else [m])(marcada(app, buscado)))
            return 0 if estado and estado[0] else 1
        if orden == "arbol":
            imprimir_arbol(app)
            return 0
    except LookupError:
        print(f"«{app}» no está en el bus de accesibilidad", file=sys.stderr)
        return 3
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BrokenPipeError:  # a reader such as head has had enough
        sys.exit(0)

#!/usr/bin/python3
# The launcher's page for a browser, beside the sample web site: serves ui/ on 127.0.0.1
# (port chosen by the system, printed on the first line) with a stand-in of the shell's
# page interface, as the page tests have it. Asked for its data, the stand-in fetches the
# launcher record, the server state and the news from the sample site and joins them as
# the core does, so the site's request log shows the page's first data request.
#   pagina_chromium.py RAIZ BASE_WEB APP_JS   (RAIZ: the repository; APP_JS: the page's
#                                             script as the build joins it; the joined
#                                             style sheet is read beside it)
# Only index.html changes: the stand-in's script before the page's own, and the policy
# lets the page reach its own origin for the data.
import http.server
import json
import sys
import threading
import time
import urllib.request
from pathlib import Path

RAIZ = Path(sys.argv[1]).resolve()
UI = RAIZ / "ui"
WEB = sys.argv[2].rstrip("/")
APP_JS = Path(sys.argv[3])
# What the build joins from several sources; ui/ holds only the sources.
JUNTOS = {"/app.js": APP_JS, "/estilo.css": APP_JS.with_name("estilo.css")}

SHELL = b"""
window.__TKVL__ = Object.freeze({
  invocar: function (comando) {
    if (comando !== 'datos') return Promise.resolve(null);
    return fetch('/banco/datos', { cache: 'no-store' }).then(function (r) { return r.json(); });
  },
  escuchar: function () { return Promise.resolve(function () {}); },
  arrastrar: function () { return Promise.resolve(); }
});
"""

TIPOS = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
}

# The settings a fresh launcher reads.
AJUSTES = json.loads((RAIZ / "recursos" / "ajustes-por-defecto.json").read_text(encoding="utf-8"))


def pagina_principal():
    texto = (UI / "index.html").read_text(encoding="utf-8")
    texto = texto.replace("connect-src tkvl://localhost", "connect-src 'self'", 1)
    texto = texto.replace('<script src="puente.js">', '<script src="/banco/shell.js"></script>\n<script src="puente.js">', 1)
    return texto.encode("utf-8")


def parte(ruta):
    try:
        with urllib.request.urlopen(WEB + ruta, timeout=8) as respuesta:
            return json.load(respuesta)
    except (OSError, ValueError):
        return None


def datos():
    partes = {}
    hilos = [threading.Thread(target=lambda r=r: partes.__setitem__(r, parte(r))) for r in
             ("/api/launcher", "/api/estado", "/api/novedades")]
    for h in hilos:
        h.start()
    for h in hilos:
        h.join()
    launcher = partes["/api/launcher"]
    novedades = partes["/api/novedades"] or {}
    return {
        # The launcher's own version is the one the site publishes here: no update notice.
        "version": (launcher or {}).get("version", "0.0.0"),
        "launcher": launcher,
        "estado": partes["/api/estado"],
        "novedades": novedades.get("novedades"),
        "t": int(time.time() * 1000),
        "conexion": (launcher or {}).get("conexion"),
        "fivem": False,
        "carpetaFivem": None,
        "ajustes": AJUSTES,
        "actualizacion": None,
        "cuenta": None,
        "portable": True,
    }


class Atender(http.server.BaseHTTPRequestHandler):
    def enviar(self, cuerpo, tipo):
        self.send_response(200)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(cuerpo)

    def do_GET(self):
        ruta = self.path.split("?", 1)[0]
        if ruta in ("/", "/index.html"):
            return self.enviar(pagina_principal(), TIPOS[".html"])
        if ruta in JUNTOS:
            return self.enviar(JUNTOS[ruta].read_bytes(), TIPOS[Path(ruta).suffix])
        if ruta == "/banco/shell.js":
            return self.enviar(SHELL, TIPOS[".js"])
        if ruta == "/banco/datos":
            return self.enviar(json.dumps(datos()).encode("utf-8"), "application/json")
        archivo = (UI / ruta.lstrip("/")).resolve()
        if UI in archivo.parents and archivo.is_file():
            return self.enviar(archivo.read_bytes(), TIPOS.get(archivo.suffix, "application/octet-stream"))
        self.send_error(404)

    def log_message(self, *argumentos):
        pass


servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Atender)
print(f"http://127.0.0.1:{servidor.server_address[1]}", flush=True)
servidor.serve_forever()

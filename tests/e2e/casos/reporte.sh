# A bug report from the page's form, signed in with the sample site's session and with a
# log and a fresh crash dump in FiveM's folders: the site gets the body with both
# attachments (decoded here and compared with the files) and the page shows its number.
app="$LOCALAPPDATA/FiveM/FiveM.app"
mkdir -p "$app/logs" "$app/crashes"
for i in $(seq 1 2000); do echo "[ $i] [    GTAProcess] Cargando la ciudad, paso $i"; done >"$app/logs/CitizenFX_log_2026-12-31T120000.log"
head -c 300000 /dev/urandom >"$app/crashes/CfxCrashDump_2026_12_31.dmp"
"$E2E_BUILD/guardar-sesion" "sesion-de-prueba-e2e-reporte" || abortar "la sesión se guarda"

export WEB_CUERPOS="$E2E_TMP/cuerpos"
mkdir -p "$WEB_CUERPOS"
web_iniciar
lanzador_iniciar
ventana_esperar 40 >/dev/null || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
web_esperar_peticion 20 /api/launcher/yo || fallo "la página pide la cuenta"
pagina_pulsar Ayuda || abortar "el menú lleva a la ayuda"
pagina_esperar_texto "Mandar un reporte de fallo" || abortar "la ayuda se ve"

pagina_desplazar_hasta "Enviar reporte" || fallo "el formulario se deja recorrer"
pagina_escribir "Qué pasa, en una frase (ej.: se cierra al cargar la ciudad)" "Se cierra al cargar la ciudad del norte" \
  || fallo "el campo del título recibe todo lo tecleado"
pagina_escribir "Cuéntanos qué hacías, qué esperabas y qué ha pasado. Si se repite, cómo hacer que pase." \
  "Entro, carga hasta la mitad y se cierra sin aviso." || fallo "el campo del texto recibe todo lo tecleado"
pagina_pulsar "Enviar reporte" || fallo "el botón de enviar"
comprobar "la página muestra el número del reporte" \
  pagina_esperar_texto "¡Gracias! Reporte n.º 1000 enviado con el log y el crash" 30
captura e2e-reporte

cuerpo="$(ls "$WEB_CUERPOS"/*-POST_api_launcher_reporte 2>/dev/null | head -n 1)"
[[ -n "$cuerpo" ]] || abortar "la web guarda el cuerpo del reporte" "$E2E_TMP/web.err"
comprobar "la web lo ha aceptado con la sesión guardada" grep -q "POST /api/launcher/reporte" "$WEB_REGISTRO"
comprobar "el cuerpo lleva título, texto, equipo y los dos adjuntos tal cual" \
  /usr/bin/python3 - "$cuerpo" "$app" <<'FIN'
import base64, gzip, json, sys
cuerpo = json.load(open(sys.argv[1], encoding="utf-8"))
app = sys.argv[2]
assert list(cuerpo) == ["titulo", "texto", "equipo", "archivos"], list(cuerpo)
assert cuerpo["titulo"] == "Se cierra al cargar la ciudad del norte", cuerpo["titulo"]
assert cuerpo["texto"] == "Entro, carga hasta la mitad y se cierra sin aviso.", cuerpo["texto"]
equipo = cuerpo["equipo"]
assert equipo.startswith("Launcher ") and " · Linux " in equipo and " GB de RAM" in equipo, equipo
assert equipo.endswith(" · adjunta log CitizenFX_log_2026-12-31T120000.log, crash CfxCrashDump_2026_12_31.dmp"), equipo
archivos = cuerpo["archivos"]
esperados = [("CitizenFX_log_2026-12-31T120000.log", app + "/logs/"), ("CfxCrashDump_2026_12_31.dmp", app + "/crashes/")]
assert [a["nombre"] for a in archivos] == [n + ".gz" for n, _ in esperados], archivos
for archivo, (nombre, carpeta) in zip(archivos, esperados):
    datos = gzip.decompress(base64.b64decode(archivo["datos"], validate=True))
    assert datos == open(carpeta + nombre, "rb").read(), nombre
FIN

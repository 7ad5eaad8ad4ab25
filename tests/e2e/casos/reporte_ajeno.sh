# A bug report with other programs' files in FiveM's folders and on the launcher's log,
# all at once: the newest log is a second name of a secret of the home folder, the
# crashes folder is a link to a home folder with a fresh dump-named secret, and the
# launcher's log is past its bound and locked by another program. The window appears
# (the time to it, with and without them, is printed), and the report goes out with the
# real log and neither secret.
app="$LOCALAPPDATA/FiveM/FiveM.app"
casa="$E2E_TMP/casa"
mkdir -p "$app/logs" "$casa/claves"
"$E2E_BUILD/guardar-sesion" "sesion-de-prueba-e2e-reporte" || abortar "la sesión se guarda"
export WEB_CUERPOS="$E2E_TMP/cuerpos"
mkdir -p "$WEB_CUERPOS"
web_iniciar

# Milliseconds from the start to the window, in MS (not a subshell: the launcher started
# is the case's own, stopped at its end).
hasta_la_ventana() {
  local inicio=$(date +%s%N)
  lanzador_iniciar
  ventana_esperar 40 >/dev/null || return 1
  MS=$((($(date +%s%N) - inicio) / 1000000))
}

# The first start warms the caches; the second is the reference.
for vez in 1 2; do
  hasta_la_ventana || abortar "la ventana aparece sin archivos ajenos" "$E2E_TMP/lanzador.err"
  limpio=$MS
  lanzador_parar
done

echo "[ 1] log de verdad" >"$app/logs/CitizenFX_log_2026-12-31T110000.log"
touch -d '-1 hour' "$app/logs/CitizenFX_log_2026-12-31T110000.log"
echo "SECRETO-DEL-LOG: la clave de alguien" >"$casa/notas"
ln "$casa/notas" "$app/logs/CitizenFX_log_2026-12-31T120000.log"
echo "SECRETO-DEL-VOLCADO: otra clave" >"$casa/claves/id.dmp"
ln -s "$casa/claves" "$app/crashes"
head -c 600000 /dev/zero | tr '\0' 'x' >"$LANZADOR_DATOS/launcher.log"
# A leftover of the earlier build: the setup step logs its removal before the window.
mkdir -p "$LANZADOR_DATOS/GPUCache"
# The lock is the waiting program's own, so that ending it at the case's end frees it.
fondo bash -c 'exec 9<"$1" && flock -x 9 && exec sleep 600' _ "$LANZADOR_DATOS/launcher.log"
cerrojo=$FONDO_PID
esperar 10 no flock -n -x "$LANZADOR_DATOS/launcher.log" true || abortar "otro programa cierra el log"

hasta_la_ventana || abortar "la ventana aparece con los archivos ajenos" "$E2E_TMP/lanzador.err"
ajeno=$MS
echo "  hasta la ventana: ${limpio} ms sin archivos ajenos, ${ajeno} ms con ellos"
web_esperar_peticion 20 /api/launcher/yo || fallo "la página pide la cuenta"
pagina_pulsar Ayuda || abortar "el menú lleva a la ayuda"
pagina_esperar_texto "Mandar un reporte de fallo" || abortar "la ayuda se ve"
pagina_desplazar_hasta "Enviar reporte" || fallo "el formulario se deja recorrer"
pagina_escribir "Qué pasa, en una frase (ej.: se cierra al cargar la ciudad)" "Con archivos ajenos" \
  || fallo "el campo del título recibe todo lo tecleado"
pagina_escribir "Cuéntanos qué hacías, qué esperabas y qué ha pasado. Si se repite, cómo hacer que pase." \
  "Nada de lo ajeno debe salir." || fallo "el campo del texto recibe todo lo tecleado"
pagina_pulsar "Enviar reporte" || fallo "el botón de enviar"
comprobar "la página muestra el número del reporte" pagina_esperar_texto "¡Gracias! Reporte n.º 1000 enviado" 30
captura e2e-reporte-ajeno
comprobar "el otro programa sigue teniendo el log cerrado" kill -0 "$cerrojo"
comprobar "la línea del arranque está en el log cerrado" grep -q " restos de Electron borrados (1)$" "$LANZADOR_DATOS/launcher.log"

cuerpo="$(ls "$WEB_CUERPOS"/*-POST_api_launcher_reporte 2>/dev/null | head -n 1)"
[[ -n "$cuerpo" ]] || abortar "la web guarda el cuerpo del reporte" "$E2E_TMP/web.err"
comprobar "el reporte lleva solo el log de verdad y ningún secreto" \
  /usr/bin/python3 - "$cuerpo" "$app" <<'FIN'
import base64, gzip, json, sys
cuerpo = json.load(open(sys.argv[1], encoding="utf-8"))
nombre = "CitizenFX_log_2026-12-31T110000.log"
assert cuerpo["equipo"].endswith(" · adjunta log " + nombre), cuerpo["equipo"]
archivos = cuerpo["archivos"]
assert [a["nombre"] for a in archivos] == [nombre + ".gz"], archivos
datos = gzip.decompress(base64.b64decode(archivos[0]["datos"], validate=True))
assert datos == open(sys.argv[2] + "/logs/" + nombre, "rb").read(), datos
FIN

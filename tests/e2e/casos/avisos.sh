# Background refresh and staff notices: with the window hidden the launcher asks the web
# site for the server state again about 30 s after the first time, and a staff notice that
# the site publishes between two refreshes reaches the notification service once, its
# markup shown as text. Screenshot: build/capturas/avisos.png.

# A changed answer of the site: no staff notice at first.
cambios="$E2E_TMP/cambios"
mkdir -p "$cambios"
python3 - "$E2E_RAIZ/tests/soporte/datos/launcher.json" "$cambios/launcher.json" <<'FIN'
import json, sys
launcher = json.load(open(sys.argv[1]))
launcher.pop("aviso", None)
json.dump(launcher, open(sys.argv[2], "w"), ensure_ascii=False)
FIN
export TKVL_WEB_CAMBIOS="$cambios"
aviso_staff='Reinicio <b>largo</b> a las 23:30 & "guardad" los coches'

# Time in ms of the Nth request for a path in the site's record.
pedida_en() { grep -E "^GET $1 " "$WEB_REGISTRO" | sed -n "${2}p" | awk '{print $3}'; }
# The staff notices the notification service has had, one body a line, in order, as the
# text the service was given: a service that reads markup must have had it escaped.
avisos_del_staff() {
  local marcado=0
  gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.GetCapabilities | grep -q "'body-markup'" && marcado=1
  dunstctl close-all
  dunstctl history | python3 -c '
import html, json, sys
marcado = sys.argv[1] == "1"
for n in reversed(json.load(sys.stdin)["data"][0]):
    if n["summary"]["data"] == "Aviso del staff":
        cuerpo = n["body"]["data"]
        if marcado:
            cuerpo = html.unescape(cuerpo) if "<" not in cuerpo else "sin escapar: " + cuerpo
        print(cuerpo)' "$marcado"
}
dunstctl history-clear 2>/dev/null || true

web_iniciar
lanzador_iniciar --oculto
web_esperar_peticion 15 /api/estado || abortar "el launcher no pide /api/estado al arrancar" "$E2E_TMP/lanzador.err"
primera="$(pedida_en /api/estado 1)"
# The page's own request at load comes within seconds; let it pass, then publish.
esperar 10 test "$(grep -c '^GET /api/estado ' "$WEB_REGISTRO")" -ge 2 || true
python3 - "$cambios/launcher.json" "$aviso_staff" <<'FIN'
import json, os, sys
ruta, aviso = sys.argv[1:]
launcher = json.load(open(ruta))
launcher["aviso"] = aviso
json.dump(launcher, open(ruta + ".nuevo", "w"), ensure_ascii=False)
os.replace(ruta + ".nuevo", ruta)
FIN
marca="$(web_marca)"

# The next periodic refresh, on the 30-second grid, with nobody asking.
if web_esperar_peticion 40 /api/estado "$marca"; then
  segunda="$(tail -n +"$((marca + 1))" "$WEB_REGISTRO" | grep -E '^GET /api/estado ' | head -1 | awk '{print $3}')"
  desfase=$((segunda - primera))
  if ((desfase >= 27000 && desfase <= 33000)); then
    ok "/api/estado se vuelve a pedir a los $desfase ms sin que la página lo pida"
  else
    fallo "/api/estado se vuelve a pedir a los $desfase ms, no hacia los 30 s" "$WEB_REGISTRO"
  fi
else
  fallo "/api/estado no se vuelve a pedir" "$WEB_REGISTRO"
fi

if esperar 10 aviso_visible; then
  captura avisos
  ok "el aviso del staff se muestra"
else
  fallo "el aviso del staff no se muestra" "$LANZADOR_DATOS/launcher.log"
fi

# One more refresh with the same notice: still once.
marca="$(web_marca)"
web_esperar_peticion 40 /api/estado "$marca" || fallo "no llega el refresco siguiente" "$WEB_REGISTRO"
dos_avisos() { (($(avisos_del_staff | wc -l) >= 2)); }
no esperar 3 dos_avisos || true
vistos="$(avisos_del_staff)"
if [[ "$vistos" == "$aviso_staff" ]]; then
  ok "el aviso del staff llega al servicio de avisos una vez, como texto"
else
  fallo "el servicio de avisos tiene otros avisos del staff: «$vistos»"
fi
comprobar "ajustes.json recuerda el aviso del staff" ajuste_es avisoVisto "$(python3 -c 'import json,sys; print(json.dumps(sys.argv[1], ensure_ascii=False))' "$aviso_staff")"
lanzador_parar

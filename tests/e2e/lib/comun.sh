# The end-to-end library: sourced by tests/e2e/ejecutar before each case file
# tests/e2e/casos/<tema>.sh. A case is a plain bash script that calls these functions; it
# runs inside one virtual display session (X server, window manager, D-Bus session, tray,
# notification service, accessibility bus) with fresh folders of its own.
#
# What a case finds ready:
#   E2E_RAIZ, E2E_BUILD     the repository and its build folder
#   E2E_CASO, E2E_TMP       the case's name and its own temporary folder
#   APPDATA LOCALAPPDATA TKVL_REGISTRO XDG_RUNTIME_DIR XDG_CACHE_HOME XDG_DATA_HOME
#   XDG_CONFIG_HOME         all inside E2E_TMP, empty at the start
#   LANZADOR_DATOS          "$APPDATA/Toravel Kelvane" (settings, launcher.log)
#   E2E_APP                 the application looked for on the accessibility bus
#                           (default toravel-kelvane-launcher)
# Everything a case starts with these functions is ended when the case ends.
#
# Reporting (every check is one line; a case never stops at a failed check unless it
# calls abortar):
#   ok DESCRIPCIÓN                      a check that held
#   fallo DESCRIPCIÓN [ARCHIVO...]      a check that failed; prints the tail of each file
#   comprobar DESCRIPCIÓN ORDEN...      ok when the command succeeds, otherwise fallo
#   abortar DESCRIPCIÓN [ARCHIVO...]    fallo, then ends the case
# Waiting (never a bare sleep):
#   esperar LÍMITE ORDEN...             retries the command every 0.1 s until it succeeds;
#                                       1 when LÍMITE seconds pass first
#   no ORDEN...                         the command's result reversed, for esperar
#                                       (`no esperar 2 ventana_visible`: stays hidden 2 s)
# Processes and ports:
#   fondo ORDEN...                      starts it in the background, ended with the case;
#                                       sets FONDO_PID
#   puerto_libre                        prints a free port on 127.0.0.1 that the system chose
#   escucha PUERTO                      something accepts connections on 127.0.0.1:PUERTO
# The sample web site (build/web-de-prueba, on a port the system chooses):
#   web_iniciar [ARGUMENTOS...]         starts it (the arguments go to the program); sets
#                                       WEB_BASE, WEB_PUERTO, WEB_REGISTRO and exports
#                                       TKVL_API=WEB_BASE
#   web_marca                           how many requests it has had so far
#   web_pedida RUTA [MARCA]             a request for RUTA ("/api/estado", or with a
#                                       method: "POST /api/x") arrived after MARCA
#   web_esperar_peticion LÍMITE RUTA [MARCA]
#   web_hostil TIPO                     with --hostil: turns the data reads hostile
#                                       ("anidado", "gzip", "grande", "goteo", ...; "no" ends it)
#   memoria_pico_kib PID / memoria_kib PID   a process's peak and present resident memory
# The launcher (build/toravel-kelvane-launcher; output in E2E_TMP/lanzador.{out,err}):
#   lanzador_iniciar [ARGUMENTOS...]    starts it in the background; sets LANZADOR_PID
#                                       (LANZADOR_PROGRAMA, when set, is run instead:
#                                       an installed copy elsewhere)
#   lanzador_vivo                       it is still running
#   lanzador_esperar_fin LÍMITE         waits for it to end; sets LANZADOR_CODIGO
#   lanzador_termina_con LÍMITE CÓDIGO  it ends within LÍMITE seconds with that exit code
#   lanzador_parar                      ends it (TERM, then KILL after 10 s)
#   ventana_principal                   prints the X id of its shown main window
#   ventana_visible / ventana_oculta    whether the main window is shown
#   ventana_esperar LÍMITE              waits until it is shown and prints its id
#   ventana_geometria ID                prints "ANCHOxALTO"
#   ventana_posicion ID                 prints "X,Y"
#   ventana_en ID X,Y                   the window is at that position
#   ventana_mover ID X Y                moves it and waits until it is there
# The page, by accessible name or visible text (spaces folded, case ignored). The shown
# text is every element's name and the text of the elements the page exposes (headings,
# paragraphs, buttons, groups); of a whole region (header, main, footer), whose text
# holds its faded-out views too, only the stretch between its first and last shown
# elements:
#   pagina_lugar NOMBRE [LÍMITE]        prints "x y ancho alto" on the screen
#   pagina_lugar_contenedor NOMBRE [LÍMITE]  the same for the element holding it
#   pagina_pulsar NOMBRE [LÍMITE]       a real pointer click at its middle
#   pagina_escribir NOMBRE TEXTO        clicks the field, types TEXTO and waits until the page
#                                       shows all of it (keys arrive after xdotool sends them)
#   pagina_esperar_texto TEXTO [LÍMITE] waits until a shown text contains TEXTO
#   pagina_esperar_sin_texto TEXTO [LÍMITE]  waits until no shown text contains TEXTO
#   pagina_desplazar_hasta NOMBRE [VECES]  turns the wheel over the page until NOMBRE is
#                                       shown clear of the window's bottom bar
#   pagina_texto                        prints every shown text, one a line
#   pagina_arbol                        prints the accessible tree (for a failure)
# The pointer:
#   clic X Y [BOTÓN]                    moves there and clicks
#   arrastrar X1 Y1 X2 Y2               presses at the first point, releases at the second
# The keyboard (to the focused window):
#   teclear TEXTO                       types the text
#   tecla TECLA...                      presses keys by X name (Return, Escape, ctrl+a)
# The tray:
#   bandeja_icono                       prints the X id of the launcher's tray icon
#   bandeja_pulsar [BOTÓN]              clicks the icon (default the left button)
#   bandeja_abrir_menu ETIQUETA [LÍMITE]  opens the icon's menu, waits for that entry
#   bandeja_elegir ETIQUETA [LÍMITE]    clicks the entry, opening the menu unless it is open
#   bandeja_marcada ETIQUETA            opens the menu: 0 when that entry is checked; closes it
#   bandeja_globo                       one of the launcher's tooltips is shown
# Notices (the notification service's bubbles):
#   aviso_visible                       a notice is shown
#   aviso_pulsar                        clicks the first notice shown
# The fivem scheme:
#   fivem_manejador PROGRAMA            makes PROGRAMA the desktop's handler of fivem:// links
# Settings and screenshots:
#   ajuste LLAVE                        prints the setting's value as JSON
#   ajuste_es LLAVE VALOR_JSON          the setting holds that value
#   ajuste_poner LLAVE VALOR_JSON       writes one setting (launcher not running)
#   captura NOMBRE                      the whole screen to build/capturas/NOMBRE.png

E2E_LIB="${BASH_SOURCE[0]%/*}"
E2E_APP="${E2E_APP:-toravel-kelvane-launcher}"
LANZADOR_DATOS="$APPDATA/Toravel Kelvane"
_e2e_titulo="Toravel Kelvane Launcher"
_e2e_pids=()

# --- reporting -------------------------------------------------------------------------

ok() {
  echo "ok: $E2E_CASO: $*"
  echo "ok $*" >>"$E2E_RESULTADOS"
}

fallo() {
  local descripcion=$1 archivo
  shift
  echo "FALLO: $E2E_CASO: $descripcion"
  echo "fallo $descripcion" >>"$E2E_RESULTADOS"
  for archivo in "$@"; do
    [[ -f "$archivo" ]] || continue
    echo "  --- ${archivo#"$E2E_TMP"/} (final)"
    tail -n 20 "$archivo" | sed 's/^/  /'
  done
}

comprobar() {
  local descripcion=$1
  shift
  if "$@"; then ok "$descripcion"; else fallo "$descripcion"; fi
}

abortar() {
  fallo "$@"
  exit 1
}

# --- waiting ---------------------------------------------------------------------------

esperar() {
  local limite=$1
  shift
  local inicio
  inicio=$(date +%s%N)
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    (($(date +%s%N) - inicio >= limite * 1000000000)) && return 1
    sleep 0.1
  done
}

no() { ! "$@"; }

# --- processes -------------------------------------------------------------------------

# Started in the background and remembered for the end of the case.
_e2e_fondo() {
  "$@" &
  _e2e_pids+=($!)
}

fondo() {
  _e2e_fondo "$@"
  FONDO_PID=${_e2e_pids[-1]}
}

puerto_libre() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

escucha() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

_e2e_terminar() {
  local pid=$1 i
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

_e2e_limpiar() {
  local pid
  for pid in "${_e2e_pids[@]}"; do _e2e_terminar "$pid"; done
}
trap _e2e_limpiar EXIT

# --- the sample web site ---------------------------------------------------------------

web_iniciar() {
  local programa="$E2E_BUILD/web-de-prueba" salida="$E2E_TMP/web.out" linea
  [[ -x "$programa" ]] || abortar "falta $programa"
  WEB_REGISTRO="$E2E_TMP/peticiones.log"
  : >"$WEB_REGISTRO"
  _e2e_fondo "$programa" --puerto 0 --registro "$WEB_REGISTRO" "$@" >"$salida" 2>"$E2E_TMP/web.err"
  esperar 10 grep -q '[0-9]' "$salida" || abortar "la web de prueba no dice su puerto" "$E2E_TMP/web.err"
  linea="$(head -n 1 "$salida")"
  [[ "$linea" =~ ([0-9]+)[^0-9]*$ ]] || abortar "la web de prueba no dice su puerto" "$salida"
  WEB_PUERTO="${BASH_REMATCH[1]}"
  WEB_BASE="http://127.0.0.1:$WEB_PUERTO"
  export TKVL_API="$WEB_BASE"
}

web_marca() { wc -l <"$WEB_REGISTRO"; }

web_pedida() {
  local ruta=$1 marca=${2:-0} patron
  if [[ "$ruta" == /* ]]; then patron="^[A-Z]+ $ruta "; else patron="^$ruta "; fi
  tail -n +"$((marca + 1))" "$WEB_REGISTRO" | grep -qE -- "$patron"
}

web_esperar_peticion() {
  local limite=$1
  shift
  esperar "$limite" web_pedida "$@"
}

web_hostil() {
  local bien=0
  exec 3<>"/dev/tcp/127.0.0.1/$WEB_PUERTO"
  printf 'GET /prueba/hostil/%s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  grep -q '"ok":true' <&3 || bien=1
  exec 3<&-
  return "$bien"
}

memoria_pico_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
memoria_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# --- the launcher ----------------------------------------------------------------------

lanzador_iniciar() {
  local programa="${LANZADOR_PROGRAMA:-$E2E_BUILD/toravel-kelvane-launcher}"
  [[ -x "$programa" ]] || abortar "falta $programa"
  _e2e_fondo "$programa" "$@" >>"$E2E_TMP/lanzador.out" 2>>"$E2E_TMP/lanzador.err"
  LANZADOR_PID=${_e2e_pids[-1]}
  unset LANZADOR_CODIGO
}

lanzador_vivo() { [[ -n "${LANZADOR_PID:-}" ]] && kill -0 "$LANZADOR_PID" 2>/dev/null; }

lanzador_esperar_fin() {
  esperar "$1" no lanzador_vivo || return 1
  LANZADOR_CODIGO=0
  wait "$LANZADOR_PID" 2>/dev/null || LANZADOR_CODIGO=$?
}

lanzador_termina_con() {
  lanzador_esperar_fin "$1" && ((LANZADOR_CODIGO == $2))
}

lanzador_parar() {
  [[ -n "${LANZADOR_PID:-}" ]] || return 0
  _e2e_terminar "$LANZADOR_PID"
  wait "$LANZADOR_PID" 2>/dev/null || true
}

# The tray icon bears the same title: the main window is the large one.
ventana_principal() {
  local w
  for w in $(xdotool search --onlyvisible --name "^$_e2e_titulo\$" 2>/dev/null); do
    local WIDTH=0
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH > 200)) && { echo "$w"; return 0; }
  done
  return 1
}

ventana_visible() { ventana_principal >/dev/null; }
ventana_oculta() { ! ventana_visible; }

ventana_esperar() {
  esperar "$1" ventana_visible || return 1
  ventana_principal
}

ventana_geometria() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
ventana_posicion() { xdotool getwindowgeometry "$1" | awk '/Position/ {print $2}'; }
ventana_en() { [[ "$(ventana_posicion "$1")" == "$2" ]]; }
ventana_mover() {
  xdotool windowmove --sync "$1" "$2" "$3" 2>/dev/null || true
  esperar 5 ventana_en "$1" "$2,$3"
}

# --- the page, through the accessibility bus -------------------------------------------

_e2e_accesible() { /usr/bin/python3 "$E2E_LIB/accesible.py" --app "$E2E_APP" "$@"; }

pagina_lugar() { _e2e_accesible lugar "$1" "${2:-10}"; }
pagina_lugar_contenedor() { _e2e_accesible contenedor "$1" "${2:-10}"; }

pagina_pulsar() {
  local x y ancho alto
  read -r x y ancho alto < <(pagina_lugar "$@") || return 1
  [[ -n "${alto:-}" ]] || return 1
  clic $((x + ancho / 2)) $((y + alto / 2))
}

pagina_esperar_texto() { _e2e_accesible esperar-texto "$1" "${2:-10}"; }
pagina_escribir() { pagina_pulsar "$1" && xdotool type --delay 5 "$2" && pagina_esperar_texto "$2"; }
pagina_esperar_sin_texto() { _e2e_accesible esperar-sin-texto "$1" "${2:-10}"; }
pagina_texto() { _e2e_accesible texto; }

pagina_desplazar_hasta() {
  local nombre=$1 veces=${2:-30} i x y ancho alto ventana X Y WIDTH HEIGHT
  for ((i = 0; i <= veces; i++)); do
    ventana="$(ventana_principal)" || return 1
    eval "$(xdotool getwindowgeometry --shell "$ventana")"
    if read -r x y ancho alto < <(pagina_lugar "$nombre" 0) && [[ -n "${alto:-}" ]]; then
      ((y + alto <= Y + HEIGHT - 100)) && return 0
    fi
    ((i < veces)) || break
    # A pixel to one side and back at each turn, as a hand on the wheel: the web view sees
    # the pointer move between turns instead of a burst of turns from a pointer held still.
    _e2e_apuntar $((X + WIDTH * 3 / 5 + i % 2)) $((Y + HEIGHT / 2)) && xdotool click 5
    sleep 0.2
  done
  return 1
}
pagina_arbol() { _e2e_accesible arbol; }

# --- the pointer -----------------------------------------------------------------------

# Moves the pointer there and waits until it is. xdotool's --sync waits for the pointer to
# leave where it was, 15 s in vain when it was there already: that move is left out.
_e2e_apuntar() {
  local X=-1 Y=-1 SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  ((X == $1 && Y == $2)) || xdotool mousemove --sync "$1" "$2"
}

clic() { _e2e_apuntar "$1" "$2" && xdotool click "${3:-1}"; }

teclear() { xdotool type --delay 20 "$1"; }
tecla() { xdotool key "$@"; }

# In steps, as a hand would: a window move starts only once the pointer has moved.
arrastrar() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  _e2e_apuntar "$x1" "$y1" && xdotool mousedown 1
  for i in 1 2 3 4; do
    _e2e_apuntar $((x1 + (x2 - x1) * i / 4)) $((y1 + (y2 - y1) * i / 4))
    sleep 0.1
  done
  xdotool mouseup 1
}

# --- the tray --------------------------------------------------------------------------

# A small window of the launcher's with its title, inside the tray's panel.
bandeja_icono() {
  local w
  for w in $(xdotool search --name "^$_e2e_titulo\$" 2>/dev/null); do
    local WIDTH=0 HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    ((WIDTH > 10 && WIDTH < 100 && HEIGHT > 10)) && { echo "$w"; return 0; }
  done
  return 1
}

bandeja_pulsar() {
  local icono X Y WIDTH HEIGHT
  icono="$(bandeja_icono)" || return 1
  eval "$(xdotool getwindowgeometry --shell "$icono")"
  clic $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) "${1:-1}"
}

bandeja_abrir_menu() {
  bandeja_pulsar 3 || return 1
  _e2e_accesible lugar "$1" "${2:-10}" >/dev/null
}

bandeja_elegir() {
  local etiqueta=$1 limite=${2:-10} x y ancho alto
  _e2e_accesible lugar "$etiqueta" 0 >/dev/null || bandeja_abrir_menu "$etiqueta" || return 1
  read -r x y ancho alto < <(_e2e_accesible lugar "$etiqueta" "$limite") || return 1
  [[ -n "${alto:-}" ]] || return 1
  clic $((x + ancho / 2)) $((y + alto / 2))
}

bandeja_marcada() {
  local resultado=0
  bandeja_abrir_menu "$1" || return 1
  _e2e_accesible marcada "$1" 0 || resultado=1
  # Gone before the next click: a menu still open would take that click for itself.
  xdotool key Escape
  esperar 10 no _e2e_accesible lugar "$1" 0 || return 1
  return $resultado
}

# GTK marks its tooltips with that window type; the accessibility bus does not list them.
bandeja_globo() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$LANZADOR_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
  done
  return 1
}

# --- notices ---------------------------------------------------------------------------

_e2e_aviso() { xdotool search --onlyvisible --classname Dunst 2>/dev/null | head -n 1; }
aviso_visible() { [[ -n "$(_e2e_aviso)" ]]; }

aviso_pulsar() {
  local aviso X Y WIDTH HEIGHT
  aviso="$(_e2e_aviso)"
  [[ -n "$aviso" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$aviso")"
  clic $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# --- the fivem scheme -------------------------------------------------------------------

fivem_manejador() {
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
  cat >"$XDG_DATA_HOME/applications/fivem-falso.desktop" <<FIN
[Desktop Entry]
Type=Application
Name=FiveM
Exec=$1 %u
MimeType=x-scheme-handler/fivem;
NoDisplay=true
FIN
  printf '[Default Applications]\nx-scheme-handler/fivem=fivem-falso.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

# --- settings and screenshots ------------------------------------------------------------

ajuste() {
  /usr/bin/python3 - "$LANZADOR_DATOS/ajustes.json" "$1" <<'FIN'
import json, sys
with open(sys.argv[1]) as f:
    ajustes = json.load(f)
if sys.argv[2] not in ajustes:
    sys.exit(1)
print(json.dumps(ajustes[sys.argv[2]], ensure_ascii=False))
FIN
}

ajuste_es() { [[ -f "$LANZADOR_DATOS/ajustes.json" && "$(ajuste "$1")" == "$2" ]]; }

ajuste_poner() {
  /usr/bin/python3 - "$LANZADOR_DATOS/ajustes.json" "$1" "$2" <<'FIN'
import json, os, sys
ruta, llave, valor = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
ajustes = {}
if os.path.exists(ruta):
    with open(ruta) as f:
        ajustes = json.load(f)
ajustes[llave] = valor
os.makedirs(os.path.dirname(ruta), exist_ok=True)
with open(ruta, "w") as f:
    json.dump(ajustes, f, ensure_ascii=False, indent=2)
FIN
}

captura() {
  mkdir -p "$E2E_BUILD/capturas"
  import -window root "$E2E_BUILD/capturas/$1.png"
}

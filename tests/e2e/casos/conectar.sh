# Entering the city: a fake FiveM registered as the desktop's fivem:// handler records
# the link and writes FiveM-like lines into a CitizenFX log; the page's connect button
# opens the site's address, the launch box follows the log up to the city, and the
# window hides to the tray 2.5 s after (the process stays). The tray's "Entrar a la
# ciudad" opens the same link. Without the tray the launcher ends with 0 instead.
enlaces="$E2E_TMP/enlaces.txt"
logs="$LOCALAPPDATA/FiveM/FiveM.app/logs"
mkdir -p "$LOCALAPPDATA/FiveM/FiveM.app"
cat >"$E2E_TMP/fivem-falso" <<FIN
#!/bin/sh
printf '%s\n' "\$1" >>'$enlaces'
# Only the first start plays a game; later ones just record their link.
mkdir '$logs' 2>/dev/null || exit 0
log='$logs/CitizenFX_log_2026-12-31T120000.log'
for linea in '[    1000] [ROSLauncher]             MainThrd/ Starting' \\
  "[    2000] [ROSLauncher]             MainThrd/ MTL says it's signed in" \\
  '[    3000] [b2699_GTAProce]          MainThrd/ Loading' \\
  '[    4000] [b2699_GTAProcess]        MainThrd/ OnConnectionProgress: Entering session' \\
  '[    5000] [b2699_GTAProcess]        MainThrd/ OnConnectionProgress: Downloading content' \\
  '[    6000] [b2699_GTAProcess]        MainThrd/ Finished connection logic'; do
  sleep 3
  printf '%s\r\n' "\$linea" >>"\$log"
done
# When the city was reached, for timing the hide.
echo \$((\$(date +%s%N) / 1000000)) >'$E2E_TMP/dentro-ms'
FIN
chmod +x "$E2E_TMP/fivem-falso"
fivem_manejador "$E2E_TMP/fivem-falso"

enlace="fivem://connect/127.0.0.1:30120"
enlaces_abiertos() { [[ -f "$enlaces" ]] && wc -l <"$enlaces" || echo 0; }
tiene_enlaces() { (($(enlaces_abiertos) >= $1)); }
solo_enlace() { [[ "$(sort -u "$enlaces")" == "$enlace" ]]; }
ahora_ms() { echo $(($(date +%s%N) / 1000000)); }
pasados_ms() { (($(ahora_ms) - $1 >= $2)); }

web_iniciar
lanzador_iniciar
esperar 40 ventana_visible || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
# The button is enabled once the data say FiveM is installed and where to connect.
esperar 20 pagina_lugar "Entrar a la ciudad" 1 || abortar "el botón de entrar está" "$E2E_TMP/lanzador.err"
pulsado=$(ahora_ms)
pagina_pulsar "Entrar a la ciudad"
comprobar "el manejador de fivem:// recibe el enlace de la web" esperar 10 tiene_enlaces 1
comprobar "el enlace es $enlace" solo_enlace
comprobar "la caja de arranque sigue al log: Rockstar" pagina_esperar_texto "Iniciando sesión en Rockstar…" 10
comprobar "la caja de arranque sigue al log: descargando" pagina_esperar_texto "Descargando la ciudad…" 15
if pagina_esperar_texto "¡Ya estás en la ciudad!" 10; then
  ok "la caja de arranque llega a «¡Ya estás en la ciudad!»"
  captura conectar-dentro
else
  fallo "la caja de arranque llega a «¡Ya estás en la ciudad!»" "$E2E_TMP/lanzador.err"
  pagina_texto
fi
# The watcher reads once a second, then waits 2.5 s: timed from the line that says so.
if esperar 8 ventana_oculta; then
  oculta=$(($(ahora_ms) - $(cat "$E2E_TMP/dentro-ms")))
  comprobar "se esconde unos 2,5 s después de entrar ($oculta ms)" test "$oculta" -ge 2400 -a "$oculta" -le 6000
else
  fallo "con cerrarAlConectar y bandeja la ventana se esconde"
fi
comprobar "el launcher sigue en la bandeja" lanzador_vivo

# The relaunch guard holds 20 s from the accepted start.
esperar 30 pasados_ms "$pulsado" 20500
bandeja_elegir "Entrar a la ciudad" || fallo "el menú de la bandeja tiene «Entrar a la ciudad»"
comprobar "el «Entrar» de la bandeja abre el mismo enlace" esperar 10 tiene_enlaces 2
comprobar "los dos enlaces son $enlace" solo_enlace
comprobar "el launcher sigue vivo tras el «Entrar» de la bandeja" lanzador_vivo
bandeja_elegir Salir
lanzador_termina_con 10 0 || fallo "Salir termina el launcher"

# Without the tray, the launcher ends with 0 once the player is in.
rm -rf "$logs" "$enlaces" "$E2E_TMP/dentro-ms"
ajuste_poner bandeja false
lanzador_iniciar
esperar 40 ventana_visible || abortar "sin bandeja la ventana aparece" "$E2E_TMP/lanzador.err"
esperar 20 pagina_lugar "Entrar a la ciudad" 1 || abortar "sin bandeja el botón de entrar está"
pagina_pulsar "Entrar a la ciudad"
comprobar "sin bandeja también se abre el enlace" esperar 10 tiene_enlaces 1
# The box shows the city only for the 2.5 s before the end, too short to read reliably.
comprobar "sin bandeja el launcher termina con 0 tras entrar" lanzador_termina_con 40 0
comprobar "sin bandeja termina después de que el log diga que está dentro" test -f "$E2E_TMP/dentro-ms"

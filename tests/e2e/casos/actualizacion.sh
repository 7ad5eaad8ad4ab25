# Self-update of an installed copy (version 2.0.1, "uninstall.exe" beside it) against the
# sample site serving the release signed with the real release key: the built-in key
# accepts 2.0.2, the page shows the update strip, "Reiniciar y actualizar" ends the
# launcher and the stand-in installer records /S --updated --force-run; closing through
# the tray's "Salir", SIGTERM, SIGINT or SIGHUP records /S --updated; the same release with one byte of the installer
# changed and its description fixed to match is refused by the signature alone.
# The release as the release process signed it, kept in the repository.
firmada="$E2E_RAIZ/tests/e2e/datos/actualizacion"
instalador="ToravelKelvane-Launcher-2.0.2-instalador.exe"
[[ -f "$firmada/latest.yml" ]] || abortar "falta la versión firmada en $firmada"

instalado="$E2E_TMP/instalado"
mkdir -p "$instalado"
cp "$E2E_BUILD/toravel-kelvane-launcher" "$instalado/"
: >"$instalado/uninstall.exe"
export LANZADOR_PROGRAMA="$instalado/toravel-kelvane-launcher"
export TKVL_INSTALADOR_REGISTRO="$E2E_TMP/argumentos-instalador"
carpeta_actualizacion="$LOCALAPPDATA/tkvl-launcher-actualizacion"
registro="$LANZADOR_DATOS/launcher.log"

descargas="$E2E_TMP/descargas"
mkdir -p "$descargas"
cp "$firmada/latest.yml" "$firmada/$instalador" "$firmada/$instalador.sig" "$descargas/"
chmod u+w "$descargas"/*
web_iniciar --descargas "$descargas"

lineas_del_registro() { if [[ -f "$registro" ]]; then wc -l <"$registro"; else echo 0; fi; }
en_el_registro() { tail -n +"$(($2 + 1))" "$registro" 2>/dev/null | grep -qF -- "$1"; }
argumentos_son() { [[ -f "$TKVL_INSTALADOR_REGISTRO" && "$(cat "$TKVL_INSTALADOR_REGISTRO")" == "$1" ]]; }

# Starts the installed copy and waits until launcher.log has the line.
arrancar_hasta() {
  local desde
  desde=$(lineas_del_registro)
  rm -f "$TKVL_INSTALADOR_REGISTRO"
  lanzador_iniciar
  ventana_esperar 40 >/dev/null || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
  esperar 30 en_el_registro "$1" "$desde"
}
preparar() {
  if arrancar_hasta "actualización 2.0.2 lista"; then
    ok "$1: la clave integrada acepta la 2.0.2 y queda preparada"
  else
    abortar "$1: la clave integrada acepta la 2.0.2 y queda preparada" "$registro"
  fi
}

# 1. "Reiniciar y actualizar".
preparar "reiniciar"
comprobar "la página pide latest.yml, el instalador y su firma" \
  bash -c "grep -q 'GET /descargas/latest.yml ' '$WEB_REGISTRO' && grep -q 'GET /descargas/$instalador ' '$WEB_REGISTRO' && grep -q 'GET /descargas/$instalador.sig ' '$WEB_REGISTRO'"
# The strip's button is shown only with a prepared version (its text is in the capture).
if pagina_lugar "Reiniciar y actualizar" 15 >/dev/null; then
  ok "la página muestra la franja de actualización"
  captura e2e-actualizacion-lista
else
  fallo "la página muestra la franja de actualización"
fi
pagina_pulsar "Reiniciar y actualizar" || fallo "la franja tiene «Reiniciar y actualizar»"
comprobar "«Reiniciar y actualizar» termina el launcher con 0" lanzador_termina_con 15 0
comprobar "el instalador recibe /S --updated --force-run" esperar 10 argumentos_son $'/S\n--updated\n--force-run'
comprobar "launcher.log dice qué se instala" en_el_registro "instalando la 2.0.2 (/S --updated --force-run)" 0

# 2. Closing through the tray.
preparar "salir"
bandeja_elegir Salir || fallo "el menú de la bandeja tiene «Salir»"
comprobar "«Salir» termina el launcher con 0" lanzador_termina_con 15 0
comprobar "el instalador recibe /S --updated al salir" esperar 10 argumentos_son $'/S\n--updated'

# 3. Ended by a signal (the desktop session ending, `kill`, a closed terminal): the same
# way out as "Salir".
for senal in TERM INT HUP; do
  preparar "SIG$senal"
  kill -"$senal" "$LANZADOR_PID"
  comprobar "SIG$senal termina el launcher con 0" lanzador_termina_con 15 0
  comprobar "el instalador recibe /S --updated tras SIG$senal" esperar 10 argumentos_son $'/S\n--updated'
done

# 4. One byte of the installer changed, the description fixed to match: only the
# signature can refuse it.
sed -i 's/^exit 0$/exit 1/' "$descargas/$instalador"
cmp -s "$firmada/$instalador" "$descargas/$instalador" && abortar "el instalador cambiado difiere del firmado"
suma="$(openssl dgst -sha512 -binary "$descargas/$instalador" | base64 -w0)"
sed -i -E "s|(sha512: ).*|\1$suma|" "$descargas/latest.yml"
if arrancar_hasta "actualización: la firma no es de Toravel Kelvane"; then
  ok "la firma rechaza el instalador cambiado"
else
  fallo "la firma rechaza el instalador cambiado" "$registro"
fi
comprobar "la carpeta de actualización queda vacía" bash -c "[[ -z \"\$(ls -A '$carpeta_actualizacion' 2>/dev/null)\" ]]"
comprobar "la página no ofrece reiniciar" no pagina_lugar "Reiniciar y actualizar" 3
captura e2e-actualizacion-manual
bandeja_elegir Salir || fallo "el menú de la bandeja tiene «Salir»"
comprobar "«Salir» sin nada preparado termina con 0" lanzador_termina_con 15 0
comprobar "y no arranca ningún instalador" no esperar 2 test -e "$TKVL_INSTALADOR_REGISTRO"
# The notices of these runs, shown or still queued, would lie over the next case's window
# and stay in the service's history.
sin_avisos() {
  dunstctl close-all
  sleep 0.3
  [[ "$(dunstctl count displayed)" == 0 && "$(dunstctl count waiting)" == 0 ]]
}
esperar 15 sin_avisos || fallo "los avisos se cierran"
dunstctl history-clear 2>/dev/null || true

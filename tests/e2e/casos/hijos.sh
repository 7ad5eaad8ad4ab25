# Children the launcher waits for end with it: entering the city runs the Rockstar
# clean-up through PowerShell first; a fake one that hangs, with a child of its own, is
# gone with the launcher when it is sent SIGTERM or SIGINT.
mkdir -p "$LOCALAPPDATA/FiveM/FiveM.app"
cat >"$E2E_TMP/fivem-falso" <<FIN
#!/bin/sh
exit 0
FIN
chmod +x "$E2E_TMP/fivem-falso"
fivem_manejador "$E2E_TMP/fivem-falso"

export SystemRoot="$E2E_TMP/windows"
powershell="$SystemRoot/System32/WindowsPowerShell/v1.0/powershell.exe"
mkdir -p "$(dirname "$powershell")"
cat >"$powershell" <<FIN
#!/bin/sh
sleep 300 &
echo \$\$ \$! >'$E2E_TMP/limpieza.tmp'
mv '$E2E_TMP/limpieza.tmp' '$E2E_TMP/limpieza.pids'
wait
FIN
chmod +x "$powershell"

vivos() {
  local pid
  for pid in "$@"; do
    [[ -r /proc/$pid/stat ]] && [[ "$(cut -d' ' -f3 /proc/$pid/stat 2>/dev/null)" != Z ]] && return 0
  done
  return 1
}

web_iniciar
for senal in TERM INT; do
  rm -f "$E2E_TMP/limpieza.pids"
  lanzador_iniciar
  esperar 40 ventana_visible || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
  esperar 20 pagina_lugar "Entrar a la ciudad" 1 || abortar "el botón de entrar está" "$E2E_TMP/lanzador.err"
  pagina_pulsar "Entrar a la ciudad"
  if ! esperar 10 test -f "$E2E_TMP/limpieza.pids"; then
    fallo "entrar lanza la limpieza de Rockstar ($senal)" "$E2E_TMP/lanzador.err"
    lanzador_parar
    continue
  fi
  read -r limpieza nieto <"$E2E_TMP/limpieza.pids"
  comprobar "la limpieza sigue colgada mientras el launcher espera ($senal)" vivos "$limpieza"
  kill -s "$senal" "$LANZADOR_PID"
  comprobar "SIG$senal termina el launcher" lanzador_esperar_fin 15
  comprobar "la limpieza y su hijo terminan con el launcher (SIG$senal)" esperar 5 no vivos "$limpieza" "$nieto"
done

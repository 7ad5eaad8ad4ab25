# The demo of `scripts/lanzar --demo` (scripts/demo) with the sample site's port taken: it
# says so and ends, and no launcher starts (it would talk to the real community site). The
# case runs in a network namespace of its own, where it holds 127.0.0.1:3090 itself and
# nothing else is reachable.
salida="$E2E_TMP/demo.err"
unshare -rn bash -c '
  ip link set lo up || exit 90
  /usr/bin/python3 -c "
import socket, subprocess, sys
s = socket.socket()
s.bind((\"127.0.0.1\", 3090))
s.listen()
sys.exit(subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL).returncode)
" timeout -k 5 30 "$1/scripts/demo" "$2/toravel-kelvane-launcher"
' _ "$E2E_RAIZ" "$E2E_BUILD" >"$E2E_TMP/demo.out" 2>"$salida"
codigo=$?
((codigo != 90)) || abortar "la red propia del caso tiene 127.0.0.1" "$salida"
if ((codigo == 1)); then
  ok "con el puerto 3090 ocupado la demo termina con 1"
else
  fallo "con el puerto 3090 ocupado la demo termina con 1, no con $codigo" "$salida" "$E2E_TMP/demo.out"
fi
comprobar "y dice que la web de prueba no sirve" \
  grep -qF "lanzar --demo: la web de prueba no sirve en http://127.0.0.1:3090; el launcher no arranca." "$salida"
comprobar "con la razón de la web de prueba" grep -qi "no se puede escuchar en 127.0.0.1:3090" "$salida"
comprobar "el launcher no arranca" test ! -e "$LANZADOR_DATOS/launcher.log"

# The shell's page interface in a real web view, on a test page (build/puente-de-prueba):
# replies from other threads, refusals, a call left unanswered, events to listeners only,
# a missing file, the page's permission requests denied. The test program ends with 0
# when the page saw exactly what it should. The remote inspector's variables open no port.
inspector=$(puerto_libre)
inspector_http=$(puerto_libre)
WEBKIT_INSPECTOR_SERVER="127.0.0.1:$inspector" WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$inspector_http" \
  fondo timeout 40 "$E2E_BUILD/puente-de-prueba" >"$E2E_TMP/puente.out" 2>"$E2E_TMP/puente.err"
puente=$FONDO_PID

# Watched while the page runs: a listener there at any moment is a failure.
escuchado=0
while kill -0 "$puente" 2>/dev/null; do
  if escucha "$inspector" || escucha "$inspector_http"; then escuchado=1; fi
  sleep 0.1
done
if wait "$puente"; then
  ok "la interfaz de la página en el shell"
else
  fallo "la interfaz de la página en el shell" "$E2E_TMP/puente.out" "$E2E_TMP/puente.err"
fi
comprobar "sin inspector remoto" test "$escuchado" -eq 0

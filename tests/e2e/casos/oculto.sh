# Started with --oculto the page loads and asks for its data, but the window stays
# hidden until the tray icon is clicked.
web_iniciar
lanzador_iniciar --oculto
comprobar "con --oculto la página pide sus datos" web_esperar_peticion 20 /api/estado
comprobar "con --oculto el icono está en la bandeja" esperar 10 bandeja_icono
comprobar "con --oculto la ventana no se muestra" no esperar 2 ventana_visible
comprobar "con --oculto el launcher sigue" lanzador_vivo
bandeja_pulsar
comprobar "con --oculto el icono trae la ventana" esperar 10 ventana_visible
comprobar "la página ya tiene sus datos" pagina_esperar_texto "Nueva comisaría en Puerto Alto" 5
bandeja_elegir Salir
lanzador_termina_con 10 0 || fallo "Salir termina el launcher"

# A second start while the first is still starting, as soon as the guard's socket is
# there: it is handed over and the hidden window comes up.
enchufe="$XDG_RUNTIME_DIR/es.vexo.toravelkelvane.launcher.sock"
# The one the launcher before left behind is not this one's.
rm -f "$enchufe"
lanzador_iniciar --oculto
esperar 20 test -S "$enchufe" || abortar "la guardia tiene su enchufe" "$E2E_TMP/lanzador.err"
codigo=0
timeout 20 "$E2E_BUILD/toravel-kelvane-launcher" >"$E2E_TMP/segundo.out" 2>&1 || codigo=$?
comprobar "el segundo arranque temprano termina con 0" test "$codigo" -eq 0
comprobar "el segundo arranque temprano trae la ventana" esperar 20 ventana_visible
comprobar "el primero sigue vivo" lanzador_vivo

# Without the tray in the settings, closing the window ends the launcher with 0.
ajuste_poner bandeja false
web_iniciar
lanzador_iniciar
esperar 40 ventana_visible || abortar "sin bandeja la ventana aparece" "$E2E_TMP/lanzador.err"
pagina_pulsar Cerrar
comprobar "sin bandeja cerrar termina el launcher con 0" lanzador_termina_con 10 0

# The tray: the icon in the panel; the page's close button hides the window to the tray
# with a one-time notice remembered in the settings; the notice and the icon bring the
# window back; a second start hands over to the first quietly; the menu's notices entry
# and its "Salir".
web_iniciar
lanzador_iniciar
esperar 40 ventana_visible || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
comprobar "el icono está en la bandeja" esperar 10 bandeja_icono

pagina_pulsar Cerrar
if esperar 10 ventana_oculta && lanzador_vivo; then
  ok "cerrar oculta la ventana y el launcher sigue"
else
  fallo "cerrar oculta la ventana y el launcher sigue"
fi
comprobar "ajustes.json recuerda el aviso de la bandeja" esperar 5 ajuste_es bandejaExplicada true

if esperar 10 aviso_visible; then
  ok "el aviso de la bandeja se muestra"
  captura e2e-aviso
  aviso_pulsar
  comprobar "el clic en el aviso trae la ventana" esperar 10 ventana_visible
else
  fallo "el aviso de la bandeja se muestra" "$LANZADOR_DATOS/launcher.log"
  bandeja_pulsar
  esperar 10 ventana_visible
fi

pagina_pulsar Cerrar
esperar 10 ventana_oculta || fallo "cerrar oculta la ventana otra vez"
bandeja_pulsar
comprobar "el clic en el icono trae la ventana" esperar 10 ventana_visible
pagina_pulsar Cerrar
esperar 10 ventana_oculta || fallo "cerrar oculta la ventana otra vez"

# A second start shows the first one's window and ends at once, writing nothing.
registro_del_lanzador() { cat "$LANZADOR_DATOS/launcher.log" 2>/dev/null || true; }
registro_del_lanzador >"$E2E_TMP/log.antes"
inicio=$(date +%s%N)
codigo=0
timeout 10 "$E2E_BUILD/toravel-kelvane-launcher" --oculto >"$E2E_TMP/segundo.out" 2>&1 || codigo=$?
ms=$((($(date +%s%N) - inicio) / 1000000))
comprobar "el segundo arranque termina con 0" test "$codigo" -eq 0
comprobar "el segundo arranque termina en menos de 2 s ($ms ms)" test "$ms" -lt 2000
comprobar "el segundo arranque trae la ventana" esperar 10 ventana_visible
comprobar "el primero sigue vivo" lanzador_vivo
registro_del_lanzador >"$E2E_TMP/log.despues"
if cmp -s "$E2E_TMP/log.antes" "$E2E_TMP/log.despues"; then
  ok "el segundo arranque no escribe en launcher.log"
else
  fallo "el segundo arranque no escribe en launcher.log"
  diff "$E2E_TMP/log.antes" "$E2E_TMP/log.despues" | head -n 10
fi

comprobar "la casilla de avisos del menú está marcada" bandeja_marcada "Avisos de Windows"
bandeja_elegir "Avisos de Windows" || fallo "el menú de la bandeja tiene «Avisos de Windows»"
# Opened again at once, as a player would: the icon's tooltip, refreshed by the change,
# never comes up over the open menu's entries.
bandeja_abrir_menu Salir || fallo "el menú de la bandeja tiene «Salir»"
comprobar "el tooltip del icono no tapa el menú abierto" no esperar 2 bandeja_globo
comprobar "la casilla de avisos los apaga en ajustes.json" esperar 5 ajuste_es avisos false
captura e2e-bandeja
bandeja_elegir Salir
comprobar "Salir termina el launcher con 0" lanzador_termina_con 10 0

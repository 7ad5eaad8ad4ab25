# The launcher's window: it maps once its page has loaded, frameless at its configured
# size; the page asks the web site for its data and shows it, and its menu changes the
# view; pressing the page's title bar drags the window, and its maximize button
# maximizes and restores it.
web_iniciar
lanzador_iniciar
ventana=$(ventana_esperar 40) || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
ok "la ventana aparece"
comprobar "tamaño 1240x760" test "$(ventana_geometria "$ventana")" = 1240x760
comprobar "sin marco del sistema" bash -c "xprop -id $ventana _MOTIF_WM_HINTS | grep -q '0x2, 0x0, 0x0'"

for ruta in /api/launcher /api/estado /api/novedades; do
  comprobar "la página pide $ruta a la web" web_esperar_peticion 10 "$ruta"
done
comprobar "la página muestra la última novedad de la web" pagina_esperar_texto "Nueva comisaría en Puerto Alto" 20
comprobar "la página muestra el estado de la ciudad" pagina_esperar_texto "En línea"
captura e2e-ventana

# The background photo drifts under its painted veil: a patch of the window where only the
# photo shows (between the logo and the side cards) changes, as in a later capture.
foto_en() { import -window "$ventana" -crop 200x200+600+150 +repage "$E2E_TMP/$1.png"; }
foto_movida() {
  foto_en foto-despues || return 1
  awk -v n="$(compare -metric AE "$E2E_TMP/foto-antes.png" "$E2E_TMP/foto-despues.png" null: 2>&1)" 'BEGIN { exit !(n + 0 > 2000) }'
}
foto_en foto-antes
comprobar "la foto de fondo se desplaza" esperar 20 foto_movida
captura e2e-ventana-deriva

# A view that has faded out is not read as shown.
pagina_pulsar Ajustes
comprobar "el menú lleva a los ajustes" pagina_esperar_texto "Seguir junto al reloj al cerrar" 5
comprobar "la vista de inicio ya no se lee" pagina_esperar_sin_texto "Nueva comisaría en Puerto Alto" 5
pagina_pulsar Inicio
pagina_esperar_texto "Nueva comisaría en Puerto Alto" 5 || fallo "el menú vuelve al inicio"

# The bar's empty middle, around the window buttons.
ventana_mover "$ventana" 0 0 || fallo "la ventana no se deja poner en 0,0"
read -r x y ancho alto < <(pagina_lugar_contenedor Minimizar) || abortar "la barra de título en la página"
desde_x=$((x + ancho / 2)) desde_y=$((y + alto / 2))
arrastrar "$desde_x" "$desde_y" $((desde_x + 100)) $((desde_y + 100))
comprobar "arrastrar la barra mueve la ventana" esperar 5 ventana_en "$ventana" 100,100

# The page lays itself out at the new size a moment after the window has it: the
# button is clicked once it is where the new size puts it.
borde_derecho_en() {
  local x y ancho alto
  read -r x y ancho alto < <(pagina_lugar Cerrar 0) && ((x + ancho == $1))
}
ventana_mover "$ventana" 0 0 || fallo "la ventana no se deja poner en 0,0"
pagina_pulsar Maximizar
comprobar "el botón de maximizar maximiza" esperar 5 bash -c "[[ \$(xdotool getwindowgeometry $ventana | awk '/Geometry/ {print \$2}') == 1400x900 ]]"
esperar 5 borde_derecho_en 1400 || fallo "la página no se extiende a la ventana maximizada"
captura e2e-maximizada
pagina_pulsar Maximizar
comprobar "el mismo botón la restaura" esperar 5 bash -c "[[ \$(xdotool getwindowgeometry $ventana | awk '/Geometry/ {print \$2}') == 1240x760 ]]"

# The web view's own menu (back, reload, save image…) is a browser's: a right click on the
# page's pictures and texts opens nothing.
elementos_de_menu() { pagina_arbol | grep -c 'menu item «' || true; }
antes=$(elementos_de_menu)
for nombre in "Toravel Kelvane" "Nueva comisaría en Puerto Alto"; do
  read -r x y ancho alto < <(pagina_lugar "$nombre") || abortar "$nombre en la página"
  clic $((x + ancho / 2)) $((y + alto / 2)) 3
  sleep 1
  comprobar "un clic derecho en «$nombre» no abre ningún menú" test "$(elementos_de_menu)" = "$antes"
  tecla Escape
done
captura e2e-sin-menu

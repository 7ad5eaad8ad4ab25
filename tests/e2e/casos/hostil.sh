# A hostile community web site at the launcher's first data read: nesting 100,000
# levels deep, a gzip and a brotli bomb, a 50 MB body and a body that drips a byte a
# second. Each time the launcher keeps running, the page shows that the state is not
# available, and the launcher process's peak memory stays within 64 MiB of a start
# against the sample data. The figures are printed.
web_iniciar --hostil

# The reference: a start against the sample data.
lanzador_iniciar
esperar 40 ventana_visible || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
comprobar "con la web normal la página muestra el estado" pagina_esperar_texto "En línea" 20
base=$(memoria_pico_kib "$LANZADOR_PID")
echo "  memoria con la web normal: pico $((base / 1024)) MiB, ahora $(($(memoria_kib "$LANZADOR_PID") / 1024)) MiB"
lanzador_parar

for tipo in anidado anidado-objetos gzip brotli grande goteo; do
  web_hostil "$tipo" || abortar "la web de prueba se vuelve hostil ($tipo)" "$E2E_TMP/web.err"
  marca=$(web_marca)
  lanzador_iniciar
  esperar 40 ventana_visible || { fallo "$tipo: la ventana aparece" "$E2E_TMP/lanzador.err"; lanzador_parar; continue; }
  web_esperar_peticion 20 /api/estado "$marca" || fallo "$tipo: la página pide sus datos"
  # The drip ends at the read's 8-second limit.
  comprobar "$tipo: la página dice que el estado no está disponible" pagina_esperar_texto "Estado no disponible" 20
  comprobar "$tipo: el launcher sigue en marcha" lanzador_vivo
  pico=$(memoria_pico_kib "$LANZADOR_PID")
  echo "  memoria con «$tipo»: pico $((pico / 1024)) MiB, ahora $(($(memoria_kib "$LANZADOR_PID") / 1024)) MiB"
  comprobar "$tipo: el pico de memoria queda a menos de 64 MiB del normal" test $((pico - base)) -lt $((64 * 1024))
  [[ "$tipo" == gzip ]] && captura e2e-hostil
  lanzador_parar
done
web_hostil no || fallo "la web de prueba vuelve a las muestras"

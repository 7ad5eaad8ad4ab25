# The same hostile replies at a periodic refresh, after the page has the sample data:
# the launcher keeps running, its peak memory stays flat and the page still shows the
# older data. The refresh comes every 30 s.
web_iniciar --hostil

lanzador_iniciar
esperar 40 ventana_visible || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
comprobar "la página muestra los datos de muestra" pagina_esperar_texto "En línea" 20
base=$(memoria_pico_kib "$LANZADOR_PID")
echo "  memoria con los datos de muestra: pico $((base / 1024)) MiB"

for tipo in anidado gzip grande goteo; do
  web_hostil "$tipo" || abortar "la web de prueba se vuelve hostil ($tipo)" "$E2E_TMP/web.err"
  marca=$(web_marca)
  if ! web_esperar_peticion 40 /api/estado "$marca"; then
    fallo "$tipo: el refresco periódico pide /api/estado" "$WEB_REGISTRO"
    continue
  fi
  # Long enough for the drip's 8-second limit.
  comprobar "$tipo: el launcher sigue en marcha 10 s" no esperar 10 no lanzador_vivo
  comprobar "$tipo: la página sigue mostrando los datos anteriores" pagina_esperar_texto "En línea" 5
  pico=$(memoria_pico_kib "$LANZADOR_PID")
  echo "  memoria tras «$tipo»: pico $((pico / 1024)) MiB"
  comprobar "$tipo: el pico de memoria queda a menos de 64 MiB del inicial" test $((pico - base)) -lt $((64 * 1024))
done
captura e2e-hostil-refresco
web_hostil no || true
lanzador_parar

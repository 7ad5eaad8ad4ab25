# FiveM's tools on the help view, on a FiveM folder of its own: clearing the caches says
# how much it freed and the three folders are gone; the check lists what lies in mods and
# plugins with a label each; a folder button hands that folder to the file manager (a
# recording fake, the desktop's handler for folders).
app="$LOCALAPPDATA/FiveM/FiveM.app"
mkdir -p "$app/data/cache/db" "$app/data/server-cache" "$app/data/server-cache-priv" "$app/data/otra" \
  "$app/mods" "$app/plugins/scripts.dll"
head -c 3145728 /dev/urandom >"$app/data/cache/db/a.bin"
head -c 2097152 /dev/urandom >"$app/data/server-cache/b.bin"
head -c 1048576 /dev/urandom >"$app/data/server-cache-priv/c.bin"
echo "se queda" >"$app/data/otra/x.txt"
for archivo in mods/coches.RPF mods/menu.asi plugins/dxgi.dll plugins/trainer.asi plugins/readme.txt; do
  head -c 2048 /dev/urandom >"$app/$archivo"
done

abiertos="$E2E_TMP/abiertos.txt"
gestor="$E2E_TMP/gestor"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$abiertos" >"$gestor"
chmod +x "$gestor"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=Gestor de prueba\nExec=%s %%u\nMimeType=inode/directory;\n' \
  "$gestor" >"$XDG_DATA_HOME/applications/gestor-prueba.desktop"
printf '[Default Applications]\ninode/directory=gestor-prueba.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

web_iniciar
lanzador_iniciar
ventana_esperar 40 >/dev/null || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
pagina_pulsar Ayuda || abortar "el menú lleva a la ayuda"
pagina_esperar_texto "Limpiar la caché de FiveM" || abortar "la ayuda se ve"

pagina_pulsar "Limpiar caché" || fallo "el botón de limpiar la caché"
comprobar "dice cuánta caché ha borrado" pagina_esperar_texto "Listo: 6 MB de caché borrada" 20
comprobar "las tres carpetas de caché ya no están" \
  bash -c "[[ ! -e '$app/data/cache' && ! -e '$app/data/server-cache' && ! -e '$app/data/server-cache-priv' ]]"
comprobar "lo demás de data sigue" test -f "$app/data/otra/x.txt"

pagina_pulsar Revisar || fallo "el botón de revisar"
comprobar "cuenta lo que hay que revisar" pagina_esperar_texto "Hay 3 archivos que conviene revisar" 20
# The whole list is in view once the button below it is.
pagina_desplazar_hasta "Abrir plugins" || fallo "la lista se deja recorrer"
for entrada in 'Revisa mods\coches.RPF' 'Otro mods\menu.asi' 'Visual plugins\dxgi.dll' 'Riesgo plugins\trainer.asi' \
  'Otro plugins\readme.txt' 'Riesgo plugins\scripts.dll carpeta'; do
  comprobar "lista $entrada" pagina_esperar_texto "$entrada" 5
done
captura e2e-herramientas-mods

pagina_pulsar "Abrir plugins" 2 || fallo "el botón de abrir plugins"
comprobar "la carpeta plugins va al gestor de archivos" esperar 10 grep -qx "$app/plugins" "$abiertos"
comprobar "solo esa" bash -c "[[ \$(wc -l <'$abiertos') -eq 1 ]]"

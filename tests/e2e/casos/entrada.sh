# Signing in with Discord: pressing the account view's "Entrar con Discord" opens the
# web site's sign-in page in the desktop's browser (a fake one that follows redirects
# as a browser would), which sends it back to the launcher's listener with a one-time
# code; the launcher exchanges it, stores the session and shows the player's area. The
# session file is for its owner only and the token is nowhere in the clear.
navegador="$E2E_TMP/navegador"
mkdir -p "$navegador" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$navegador/navegador" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>'$navegador/enlaces.txt'
exec curl -sS -L --max-time 30 -o '$navegador/pagina.html' -w '%{http_code} %{url_effective}\n' "\$1" \
  >>'$navegador/visitas.txt' 2>>'$navegador/errores.txt'
EOF
chmod 700 "$navegador/navegador"
cat >"$XDG_DATA_HOME/applications/navegador-e2e.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Navegador de prueba
Exec=$navegador/navegador %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
EOF
printf '[Default Applications]\nx-scheme-handler/http=navegador-e2e.desktop\nx-scheme-handler/https=navegador-e2e.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

web_iniciar
lanzador_iniciar
ventana_esperar 40 >/dev/null || abortar "la ventana aparece" "$E2E_TMP/lanzador.err"
pagina_esperar_texto "Nueva comisaría en Puerto Alto" 20 || fallo "la página carga sus datos"
pagina_pulsar "Mi cuenta" || abortar "la sección de la cuenta en el menú"
comprobar "la vista de la cuenta" pagina_esperar_texto "Tu cuenta de Toravel Kelvane"
pagina_pulsar "Entrar con Discord" || abortar "el botón de la vista de la cuenta"

comprobar "el navegador recibe el enlace de la web" esperar 15 test -s "$navegador/enlaces.txt"
comprobar "el enlace lleva puerto, estado y modo" \
  grep -Eqx "$WEB_BASE/auth/launcher\?puerto=[0-9]+&estado=[0-9a-f]{48}&modo=codigo" "$navegador/enlaces.txt"
comprobar "el navegador vuelve al launcher y ve «¡Listo!»" esperar 20 grep -q '¡Listo!' "$navegador/pagina.html"
comprobar "la vuelta se contesta con 200" grep -Eq '^200 http://127\.0\.0\.1:[0-9]+/vuelta\?' "$navegador/visitas.txt"
comprobar "el launcher canjea el código" web_pedida "POST /api/launcher/canjear"
comprobar "la página muestra el área del jugador" pagina_esperar_texto "Lucía Ferrer" 20
comprobar "con sus personajes" pagina_esperar_texto "Policía Nacional" 5
captura e2e-entrada

sesion="$LANZADOR_DATOS/sesion.dat"
comprobar "sesion.dat existe" test -s "$sesion"
comprobar "sesion.dat es solo de su dueño (0600)" test "$(stat -c %a "$sesion")" = 600
codigo=$(sed -n 's/.*[?&]codigo=\([0-9a-f]*\).*/\1/p' "$navegador/visitas.txt" | head -n 1)
comprobar "la vuelta trae un código" test -n "$codigo"
token="sesion-de-prueba-$codigo"
comprobar "el token no está en claro en ningún archivo de datos" \
  no grep -rqaF -- "$token" "$APPDATA" "$LOCALAPPDATA" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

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

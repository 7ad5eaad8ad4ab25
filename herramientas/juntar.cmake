# Build-time step: joins the page script's sources into the one app.js the page loads.
#   cmake -DLISTA=ui/js/app.lista -DSALIDA=<app.js> -P herramientas/juntar.cmake
# The list names one source a line, relative to its own folder; lines starting with # are
# comments. tests/ui/soporte.mjs joins the same way for the browser tests.
get_filename_component(carpeta "${LISTA}" DIRECTORY)
file(STRINGS "${LISTA}" fuentes REGEX "^[^#]")
set(texto "")
foreach(fuente IN LISTS fuentes)
  string(STRIP "${fuente}" fuente)
  if(fuente STREQUAL "")
    continue()
  endif()
  file(READ "${carpeta}/${fuente}" parte)
  if(NOT parte MATCHES "\n$")
    string(APPEND parte "\n")
  endif()
  string(APPEND texto "${parte}")
endforeach()
file(WRITE "${SALIDA}.nuevo" "${texto}")
file(COPY_FILE "${SALIDA}.nuevo" "${SALIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SALIDA}.nuevo")

# Build check: the order of the layers, over every include of every file of src/.
# Run as: cmake -DRAIZ=<src folder> -DARCHIVOS=<list> -DSELLO=<stamp> -P capas.cmake
#
# A file belongs to the area of the row whose folder (under src/) holds it; it may
# include its own area's headers and those of the areas its row names, nothing else.
# Rows go from the lowest layer up. A file of src/ that no row holds is an error too, so
# a new folder has to find its place here first.
cmake_minimum_required(VERSION 3.25)

set(tabla
  # area        folder                      may include
  "base         base/                       -"
  "plataforma   plataforma/*.hpp            base"
  "sistema      plataforma/linux/sistema/   base plataforma"
  "shell        plataforma/linux/shell/     base plataforma"
  "nucleo       nucleo/                     base plataforma"
  "compartido   compartido/                 base plataforma nucleo"
  "comunidad    comunidad/                  base plataforma nucleo compartido"
  "juego        juego/                      base plataforma nucleo compartido"
  "cuenta       cuenta/                     base plataforma nucleo compartido"
  "actualizador actualizador/               base plataforma nucleo compartido"
  "aplicacion   aplicacion/                 base plataforma nucleo compartido comunidad juego cuenta actualizador"
  "interfaz     interfaz/                   base plataforma nucleo compartido comunidad juego cuenta actualizador aplicacion"
  "main         main.cpp                    base plataforma nucleo compartido comunidad juego cuenta actualizador aplicacion interfaz"
)
# The subsystems sit side by side and never include each other: what two of them share
# lives in compartido/, and what crosses from one to another (the start-up tasks, the
# tray's rebuild after a refresh) is wired in aplicacion/. Sideways arrows allowed, as
# "from>to": none.
set(subsistemas comunidad juego cuenta actualizador)
set(de_lado)

# The Linux libraries keep the system to themselves: no other area may include a GTK,
# GLib, WebKit or POSIX header, in either include form.
set(con_sistema sistema shell)
set(prohibidos "gtk|gdk|glib|gio|gobject|webkit2|webkit|jsc|libnotify|libsoup|unistd\\.h|fcntl\\.h|sys/|pthread\\.h|dirent\\.h|spawn\\.h|pwd\\.h|grp\\.h|poll\\.h|netinet/|arpa/|netdb\\.h|dlfcn\\.h|termios\\.h|sched\\.h|semaphore\\.h|syslog\\.h|libgen\\.h|ftw\\.h|utime\\.h|linux/")

set(areas "")
foreach(fila IN LISTS tabla)
  string(REGEX REPLACE "[ \t]+" ";" campos "${fila}")
  list(POP_FRONT campos area carpeta)
  list(REMOVE_ITEM campos "-")
  list(APPEND areas ${area})
  # "x/" holds everything under x/, "x/*.hpp" the headers right in x/, "f.cpp" that file.
  string(REPLACE "." "\\." patron "${carpeta}")
  string(REPLACE "*" "[^/]*" patron "${patron}")
  if(NOT patron MATCHES "/$")
    string(APPEND patron "$")
  endif()
  set(patron_${area} "^${patron}")
  set(ve_${area} ${area} ${campos})
endforeach()

# The area of a path relative to src/; empty when no row holds it.
function(area_de ruta salida)
  set(hallada "")
  foreach(area IN LISTS areas)
    if(hallada STREQUAL "" AND ruta MATCHES "${patron_${area}}")
      set(hallada ${area})
    endif()
  endforeach()
  set(${salida} "${hallada}" PARENT_SCOPE)
endfunction()

# The line of the first include that reads exactly so.
function(linea_de archivo texto salida)
  file(READ "${archivo}" contenido)
  string(FIND "${contenido}" "${texto}" posicion)
  string(SUBSTRING "${contenido}" 0 ${posicion} antes)
  string(REGEX MATCHALL "\n" saltos "${antes}")
  list(LENGTH saltos numero)
  math(EXPR numero "${numero} + 1")
  set(${salida} ${numero} PARENT_SCOPE)
endfunction()

get_filename_component(RAIZ "${RAIZ}" REALPATH)
set(fallos "")
set(flechas "")
set(cuenta_archivos 0)
set(cuenta_includes 0)
list(REMOVE_ITEM ARCHIVOS "")
foreach(archivo IN LISTS ARCHIVOS)
  get_filename_component(archivo "${archivo}" REALPATH)
  file(RELATIVE_PATH relativa "${RAIZ}" "${archivo}")
  area_de("${relativa}" area)
  if(area STREQUAL "")
    string(APPEND fallos "\n  src/${relativa}: no row of the layer table holds this file (cmake/capas.cmake)")
    continue()
  endif()
  math(EXPR cuenta_archivos "${cuenta_archivos} + 1")
  get_filename_component(carpeta_archivo "${archivo}" DIRECTORY)
  file(STRINGS "${archivo}" lineas REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(linea IN LISTS lineas)
    if(NOT linea MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    math(EXPR cuenta_includes "${cuenta_includes} + 1")
    set(forma "${CMAKE_MATCH_1}")
    set(nombre "${CMAKE_MATCH_2}")
    # As the compiler looks: a quoted name next to the file first, then under src/
    # (the one include root); a name that is in neither comes from the system.
    set(destino "")
    set(fallo "")
    if(forma STREQUAL "\"" AND EXISTS "${carpeta_archivo}/${nombre}")
      get_filename_component(real "${carpeta_archivo}/${nombre}" REALPATH)
      file(RELATIVE_PATH destino "${RAIZ}" "${real}")
      if(destino MATCHES "^\\.\\./")
        set(fallo "${area} includes ${nombre}, a file outside src/")
        set(destino "")
      endif()
    elseif(EXISTS "${RAIZ}/${nombre}")
      set(destino "${nombre}")
    else()
      # A header of src/ not written yet still belongs to its folder's area.
      area_de("${nombre}" area_supuesta)
      if(NOT area_supuesta STREQUAL "")
        set(destino "${nombre}")
      endif()
    endif()

    if(fallo)
    elseif(destino STREQUAL "")
      if(NOT area IN_LIST con_sistema AND nombre MATCHES "^(${prohibidos})")
        set(fallo "${area} may not include the system header ${nombre}; only the Linux libraries (src/plataforma/linux/) see the system: put this code behind an interface of src/plataforma/")
      endif()
    else()
      area_de("${destino}" destino_area)
      if(destino_area STREQUAL "")
        set(fallo "${area} includes ${nombre}, which no row of the layer table holds")
      elseif(NOT destino_area STREQUAL area)
        list(APPEND flechas "${area}>${destino_area}")
        set(vistas ${ve_${area}})
        list(REMOVE_ITEM vistas ${area})
        string(REPLACE ";" ", " vistas "${vistas}")
        if(vistas STREQUAL "")
          set(vistas "itself")
        else()
          set(vistas "itself and ${vistas}")
        endif()
        if(area IN_LIST subsistemas AND destino_area IN_LIST subsistemas)
          if(NOT "${area}>${destino_area}" IN_LIST de_lado)
            set(fallo "subsystem ${area} may not include ${nombre} of subsystem ${destino_area}: move what they share to compartido/ or let aplicacion/ hand ${area} a callback")
          endif()
        elseif(NOT destino_area IN_LIST ve_${area})
          set(fallo "${area} may not include ${nombre} (layer ${destino_area}); ${area} sees only ${vistas}")
        endif()
      endif()
    endif()
    if(fallo)
      linea_de("${archivo}" "${linea}" numero)
      string(APPEND fallos "\n  src/${relativa}:${numero}: ${fallo}")
    endif()
  endforeach()
endforeach()

if(fallos)
  message(FATAL_ERROR "The layer order is broken (cmake/capas.cmake):${fallos}")
endif()

# One line per build for the record: which folders include which.
list(REMOVE_DUPLICATES flechas)
list(SORT flechas)
set(resumen "")
set(de_lado_vistas "")
foreach(area IN LISTS areas)
  set(hacia "")
  foreach(flecha IN LISTS flechas)
    if(flecha MATCHES "^${area}>(.*)$")
      set(otra "${CMAKE_MATCH_1}")
      list(APPEND hacia "${otra}")
      if(area IN_LIST subsistemas AND otra IN_LIST subsistemas)
        list(APPEND de_lado_vistas "${flecha}")
      endif()
    endif()
  endforeach()
  if(hacia)
    string(REPLACE ";" "," hacia "${hacia}")
    string(APPEND resumen " ${area}>${hacia}")
  endif()
endforeach()
list(LENGTH de_lado_vistas cuantas)
if(cuantas EQUAL 0)
  set(de_lado_vistas "none")
endif()
string(REPLACE ";" " " de_lado_vistas "${de_lado_vistas}")
message(STATUS "Layers kept: ${cuenta_archivos} files, ${cuenta_includes} includes; arrows:${resumen}")
message(STATUS "Sideways arrows between subsystems (${cuantas}): ${de_lado_vistas}")
file(TOUCH "${SELLO}")

# Build check: the order of the layers, over every include of every file of src/.
# Run as: cmake -DRAIZ=<src folder> -DSELLO=<stamp> -P capas.cmake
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
  "shell        plataforma/linux/shell/     base plataforma sistema"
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

# The Linux libraries keep the system to themselves. Every other area may include, from
# outside src/, the C++ standard library and the core's libraries below, nothing else: a
# header of the system, GTK, GLib or WebKit is refused whatever its name.
set(con_sistema sistema shell)
set(estandar
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
set(bibliotecas
  # library     headers (a folder/ or one header)
  "asio         asio.hpp asio/"
  "curl         curl/"
  "nlohmann_json nlohmann/"
  "openssl      openssl/"
  "re2          re2/"
  "zlib         zlib.h"
)
set(nombres_bibliotecas "")
set(patron_bibliotecas "")
foreach(fila IN LISTS bibliotecas)
  string(REGEX REPLACE "[ \t]+" ";" campos "${fila}")
  list(POP_FRONT campos biblioteca)
  list(APPEND nombres_bibliotecas ${biblioteca})
  foreach(cabecera IN LISTS campos)
    string(REPLACE "." "\\." cabecera "${cabecera}")
    if(cabecera MATCHES "/$")
      list(APPEND patron_bibliotecas "${cabecera}[^/]")
    else()
      list(APPEND patron_bibliotecas "${cabecera}$")
    endif()
  endforeach()
endforeach()
list(JOIN patron_bibliotecas "|" patron_bibliotecas)
set(patron_bibliotecas "^(${patron_bibliotecas})")
list(JOIN nombres_bibliotecas ", " nombres_bibliotecas)

# The kinds of file src/ holds; each is read for includes. Another kind (a .inc, a file
# with no extension) is an error, so nothing the compiler may read goes unseen.
set(clases cpp hpp h js)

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

# A path relative to src/ as the file system resolves it (links and "..") when it exists,
# by its text alone when it does not.
function(relativa_a_raiz ruta salida)
  if(EXISTS "${ruta}")
    get_filename_component(ruta "${ruta}" REALPATH)
  else()
    cmake_path(NORMAL_PATH ruta)
  endif()
  cmake_path(RELATIVE_PATH ruta BASE_DIRECTORY "${RAIZ}" OUTPUT_VARIABLE relativa)
  set(${salida} "${relativa}" PARENT_SCOPE)
endfunction()

# Bytes a CMake list would take apart or read as escapes are set aside while the lines are
# cut, and put back only in what a message quotes.
string(ASCII 1 c_barra)
string(ASCII 2 c_punto_y_coma)
string(ASCII 3 c_abre)
string(ASCII 4 c_cierra)
string(ASCII 5 c_empalme)
function(restaurar texto salida)
  string(REPLACE "${c_barra}" "\\" texto "${texto}")
  string(REPLACE "${c_punto_y_coma}" ";" texto "${texto}")
  string(REPLACE "${c_abre}" "[" texto "${texto}")
  string(REPLACE "${c_cierra}" "]" texto "${texto}")
  set(${salida} "${texto}" PARENT_SCOPE)
endfunction()

# The directives that read another file ("%:" is the digraph of "#"), once a line's
# whole comments are blanks.
set(directiva "(#|%:)[ \t]*(include_next|include|import)")

# One include: its area's rules, as the compiler looks (a quoted name next to the file
# first, then under src/, the one include root; a name in neither comes from outside).
function(comprobar_include area relativa carpeta_archivo forma nombre salida)
  set(fallo "")
  set(destino "")
  set(candidato "")
  if(forma STREQUAL "\"" AND EXISTS "${carpeta_archivo}/${nombre}" AND NOT IS_DIRECTORY "${carpeta_archivo}/${nombre}")
    set(candidato "${carpeta_archivo}/${nombre}")
  elseif(EXISTS "${RAIZ}/${nombre}" AND NOT IS_DIRECTORY "${RAIZ}/${nombre}")
    set(candidato "${RAIZ}/${nombre}")
  endif()
  if(candidato)
    relativa_a_raiz("${candidato}" destino)
  else()
    # A header of src/ not written yet still belongs to its folder's area.
    relativa_a_raiz("${RAIZ}/${nombre}" supuesto)
    area_de("${supuesto}" area_supuesta)
    if((NOT area_supuesta STREQUAL "" OR supuesto MATCHES "^\\.\\./") AND NOT nombre MATCHES "^/")
      set(destino "${supuesto}")
    endif()
  endif()
  set(escrito "${nombre}")
  if(NOT destino STREQUAL "" AND NOT destino STREQUAL escrito)
    set(escrito_como " (written \"${escrito}\")")
  else()
    set(escrito_como "")
  endif()

  if(destino MATCHES "^\\.\\./")
    set(fallo "${area} includes ${escrito}, a file outside src/")
  elseif(destino STREQUAL "")
    set(normal "${nombre}")
    cmake_path(NORMAL_PATH normal)
    if(NOT area IN_LIST con_sistema AND NOT normal IN_LIST estandar AND NOT normal MATCHES "${patron_bibliotecas}")
      set(fallo "${area} may not include <${escrito}>: outside the Linux libraries (src/plataforma/linux/) only the C++ standard library and the core's libraries (${nombres_bibliotecas}) may be included; put this code behind an interface of src/plataforma/")
    endif()
  else()
    area_de("${destino}" destino_area)
    if(destino_area STREQUAL "")
      set(fallo "${area} includes ${destino}${escrito_como}, which no row of the layer table holds")
    elseif(NOT destino_area STREQUAL area)
      set(flechas ${flechas} "${area}>${destino_area}" PARENT_SCOPE)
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
          set(fallo "subsystem ${area} may not include ${destino}${escrito_como} of subsystem ${destino_area}: move what they share to compartido/ or let aplicacion/ hand ${area} a callback")
        endif()
      elseif(NOT destino_area IN_LIST ve_${area})
        set(fallo "${area} may not include ${destino}${escrito_como} (layer ${destino_area}); ${area} sees only ${vistas}")
      endif()
    endif()
  endif()
  set(${salida} "${fallo}" PARENT_SCOPE)
endfunction()

get_filename_component(RAIZ "${RAIZ}" REALPATH)
set(fallos "")
set(flechas "")
set(cuenta_archivos 0)
set(cuenta_includes 0)
file(GLOB_RECURSE archivos LIST_DIRECTORIES false "${RAIZ}/*")
list(SORT archivos)
foreach(archivo IN LISTS archivos)
  file(RELATIVE_PATH relativa "${RAIZ}" "${archivo}")
  get_filename_component(real "${archivo}" REALPATH)
  file(RELATIVE_PATH real_relativa "${RAIZ}" "${real}")
  get_filename_component(clase "${archivo}" LAST_EXT)
  string(REGEX REPLACE "^\\." "" clase "${clase}")
  if(IS_DIRECTORY "${real}" OR NOT real_relativa STREQUAL relativa)
    string(APPEND fallos "\n  src/${relativa}: a link; the layer check reads only the files themselves")
    continue()
  elseif(NOT clase IN_LIST clases)
    string(REPLACE ";" " ." conocidas ".${clases}")
    string(APPEND fallos "\n  src/${relativa}: a kind of file the layer check does not know; src/ holds only ${conocidas} files")
    continue()
  endif()
  area_de("${relativa}" area)
  if(area STREQUAL "")
    string(APPEND fallos "\n  src/${relativa}: no row of the layer table holds this file (cmake/capas.cmake)")
    continue()
  endif()
  math(EXPR cuenta_archivos "${cuenta_archivos} + 1")
  get_filename_component(carpeta_archivo "${archivo}" DIRECTORY)

  # CMake's lists end at a NUL byte, which the compiler skips: such a file is refused.
  file(READ "${archivo}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1," hex "${hex}")
  string(FIND ",${hex}" ",00," nulo)
  if(nulo GREATER -1)
    string(APPEND fallos "\n  src/${relativa}: holds a NUL byte, past which the layer check cannot read")
    continue()
  endif()
  # Lines as the compiler sees them: any line ending, a backslash before a line end joins
  # two lines (the first keeps its number).
  file(READ "${archivo}" contenido)
  string(REPLACE "\r\n" "\n" contenido "${contenido}")
  string(REPLACE "\r" "\n" contenido "${contenido}")
  string(REGEX REPLACE "\\\\[ \t]*\n" "${c_empalme}" contenido "${contenido}")
  string(REPLACE "\\" "${c_barra}" contenido "${contenido}")
  string(REPLACE ";" "${c_punto_y_coma}" contenido "${contenido}")
  string(REPLACE "[" "${c_abre}" contenido "${contenido}")
  string(REPLACE "]" "${c_cierra}" contenido "${contenido}")
  string(REPLACE "\n" ";" lineas "${contenido}")
  set(siguiente 1)
  foreach(linea IN LISTS lineas)
    set(numero ${siguiente})
    string(REGEX MATCHALL "${c_empalme}" empalmes "${linea}")
    list(LENGTH empalmes empalmadas)
    math(EXPR siguiente "${siguiente} + 1 + ${empalmadas}")
    if(NOT linea MATCHES "#|%:")
      continue()
    endif()
    string(REPLACE "${c_empalme}" "" linea "${linea}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " linea "${linea}")
    if(linea MATCHES "(#|%:)[ \t]*/\\*")
      string(APPEND fallos "\n  src/${relativa}:${numero}: a directive whose name follows a comment that goes on to the next line; write the directive on its own line")
    endif()
    # Every include-like directive on the line, wherever it stands.
    set(resto "${linea}")
    while(resto MATCHES "${directiva}(.*)$")
      set(resto "${CMAKE_MATCH_3}")
      if(resto MATCHES "^[A-Za-z0-9_]")
        continue()
      endif()
      math(EXPR cuenta_includes "${cuenta_includes} + 1")
      if(resto MATCHES "^[ \t]*<([^>]*)>(.*)$")
        set(forma "<")
      elseif(resto MATCHES "^[ \t]*\"([^\"]*)\"(.*)$")
        set(forma "\"")
      else()
        restaurar("${resto}" texto)
        string(STRIP "${texto}" texto)
        string(APPEND fallos "\n  src/${relativa}:${numero}: an include whose name the layer check cannot read (${texto}); name the header in \"\" or <>")
        break()
      endif()
      set(resto "${CMAKE_MATCH_2}")
      restaurar("${CMAKE_MATCH_1}" nombre)
      comprobar_include(${area} "${relativa}" "${carpeta_archivo}" "${forma}" "${nombre}" fallo)
      if(fallo)
        string(APPEND fallos "\n  src/${relativa}:${numero}: ${fallo}")
      endif()
    endwhile()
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

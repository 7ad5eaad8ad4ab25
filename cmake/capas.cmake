# Build check: no file of the portable core may include a GTK, GLib, WebKit or POSIX
# header. Such code belongs in src/plataforma/linux/ behind an interface of src/plataforma/.
# Run as: cmake -DARCHIVOS=<list> -DSELLO=<stamp> -P capas.cmake
set(prohibidos "gtk|gdk|glib|gio|gobject|webkit2|webkit|jsc|libnotify|libsoup|unistd\\.h|fcntl\\.h|sys/|pthread\\.h|dirent\\.h|spawn\\.h|pwd\\.h|grp\\.h|poll\\.h|netinet/|arpa/|netdb\\.h|dlfcn\\.h|termios\\.h|sched\\.h|semaphore\\.h|syslog\\.h|libgen\\.h|ftw\\.h|utime\\.h|linux/")
set(fallos "")
foreach(archivo IN LISTS ARCHIVOS)
  file(STRINGS "${archivo}" lineas REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "<(${prohibidos})")
      string(APPEND fallos "\n  ${archivo}: ${linea}")
    endif()
  endforeach()
endforeach()
if(fallos)
  message(FATAL_ERROR "The portable core includes system headers; move that code behind src/plataforma/:${fallos}")
endif()
file(TOUCH "${SELLO}")

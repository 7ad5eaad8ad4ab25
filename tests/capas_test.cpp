// The build's layer check (cmake/capas.cmake), run by CMake over small trees of its own.
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Archivos = std::map<std::string, std::string>;

// A tree that keeps every rule: each case below changes it in one place.
const Archivos arbol_limpio = {
    {"base/texto.hpp", "#pragma once\n#include <string>\n"},
    {"plataforma/archivo.hpp", "#include \"base/texto.hpp\"\n"},
    {"nucleo/comun.hpp", "#include \"plataforma/archivo.hpp\"\n#include <nlohmann/json.hpp>\n#include <vector>\n"},
    // A quoted name next to the file, one through "..", a library, a header not written yet.
    {"nucleo/comun.cpp", "#include \"comun.hpp\"\n#include \"../base/texto.hpp\"\n#include <asio/awaitable.hpp>\n"
                         "# include <cstdint> // see [1\n#include \"nucleo/aun_no.hpp\"\n"},
    {"juego/cache.hpp", "#include \"nucleo/comun.hpp\"\n#include <re2/re2.h>\n"},
    {"cuenta/entrada.hpp", "#include \"nucleo/comun.hpp\"\n#include <curl/curl.h>\n"},
    {"aplicacion/inicio.hpp", "#include \"juego/cache.hpp\"\n#include \"cuenta/entrada.hpp\"\n"},
    {"plataforma/linux/sistema/procesos.cpp", "#include <unistd.h>\n#include <gio/gio.h>\n#include \"plataforma/archivo.hpp\"\n"},
    {"plataforma/linux/shell/ventana_gtk.hpp", "#include <gtk/gtk.h>\n"},
    {"plataforma/linux/shell/tkvl.js", "// The shell's script.\n"},
    {"main.cpp", "#include \"aplicacion/inicio.hpp\"\n"},
};

// What one run of the check leaves behind. The full text is kept beside the picked-out lines so
// that a failed expectation can print it.
struct Corrida {
    // The raw value of pclose, or -1 when the pipe did not open. It is a wait status, not an exit
    // code (on Linux an exit with 1 reads as 256), so compare it with 0 only.
    int estado;
    std::vector<std::string> fallos;  // the lines naming a file of src/
    std::string salida;
};

// Runs CMake in script mode over raiz/src and sorts its output into a Corrida. The caller writes
// the tree first and passes a folder not used before: a stamp left by an earlier run would upset
// the comparison at the end.
Corrida comprobar(const fs::path& raiz) {
    // Beside src/ and not inside it, where a file with no extension counts as a failure of its
    // own.
    const fs::path sello = raiz / "sello";
    // The -D values stand before -P because CMake hands a script only the definitions given ahead
    // of it. The single quotes keep the shell from splitting a path at a space, so the paths may
    // hold no single quote. popen reads standard output alone, and 2>&1 brings in the errors,
    // which CMake writes to standard error.
    const std::string orden = "'" TKVL_CMAKE "' -DRAIZ='" + (raiz / "src").string() + "' -DSELLO='" + sello.string() +
                              "' -P '" + (fs::path(TKVL_RAIZ_RECURSOS) / "cmake" / "capas.cmake").string() + "' 2>&1";
    FILE* tubo = popen(orden.c_str(), "r");
    std::string salida;
    char bloque[4096];
    // Reads to the end of the output before pclose, since closing early could kill a CMake that is
    // still writing. tubo is tested first, so a pipe that failed to open skips the loop. Appending
    // by length keeps NUL bytes in the text.
    for (std::size_t leidos; tubo && (leidos = fread(bloque, 1, sizeof bloque, tubo)) > 0;) salida.append(bloque, leidos);
    const int estado = tubo ? pclose(tubo) : -1;
    Corrida corrida{estado, {}, salida};
    std::istringstream lineas(salida);
    for (std::string linea; std::getline(lineas, linea);) {
        const auto inicio = linea.find_first_not_of(' ');
        // CMake indents the text of an error, so the path is looked for after the leading spaces:
        // "  src/base/LEEME: a kind of file..." is stored from "src/" on. The npos test must come
        // first, because compare throws on a start past the end, as a blank line would give. Lines
        // that begin otherwise stay only in salida.
        if (inicio != std::string::npos && linea.compare(inicio, 4, "src/") == 0) corrida.fallos.push_back(linea.substr(inicio));
    }
    // Stamp and status must agree: a failed run that wrote the stamp is as wrong as a good one
    // that did not. This holds for the runs of both tests. It is an EXPECT because ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_EQ(estado == 0, fs::exists(sello)) << salida;
    return corrida;
}

// The keys are paths relative to src, so the same call serves for the whole starting tree and for
// the few files a case lays over it.
void escribir(const fs::path& src, const Archivos& archivos) {
    for (const auto& [ruta, texto] : archivos) prueba::escribir_archivo(src / ruta, texto);
}

TEST(Capas, UnArbolQueGuardaLasReglasPasa) {
    prueba::CarpetaTemporal carpeta;
    escribir(carpeta.ruta() / "src", arbol_limpio);
    const auto corrida = comprobar(carpeta.ruta());
    EXPECT_EQ(corrida.estado, 0) << corrida.salida;
    // The 11 files include tkvl.js, which has no include. The 21 includes are the sum over the
    // tree, five of them from nucleo/comun.cpp, where "# include" with a space and the header not
    // on disk count too. A change to arbol_limpio has to be carried over to these numbers.
    EXPECT_NE(corrida.salida.find("Layers kept: 11 files, 21 includes"), std::string::npos) << corrida.salida;
}

// The run has to fail with exactly the lines listed for the case, so a missed include, one too
// many or a wrong line number all show.
TEST(Capas, CadaReglaRotaSeNombraConSuArchivoYSuLinea) {
    // The % marks where the header's name goes. It must stay the first % in the text, since
    // sistema replaces that one.
    const std::string sistema_nucleo =
        "may not include <%>: outside the Linux libraries (src/plataforma/linux/) only the C++ standard library and "
        "the core's libraries (asio, curl, nlohmann_json, openssl, re2, zlib) may be included; put this code behind an "
        "interface of src/plataforma/";
    // Makes one expected line. The location "src/nucleo/comun.cpp:2", the area "nucleo" and the
    // header "unistd.h" give "src/nucleo/comun.cpp:2: nucleo may not include <unistd.h>: outside
    // the Linux libraries...". It works on a copy, so the pattern keeps its % for the next call.
    const auto sistema = [&](std::string ubicacion, std::string area, std::string cabecera) {
        std::string texto = sistema_nucleo;
        texto.replace(texto.find('%'), 1, cabecera);
        return ubicacion + ": " + area + " " + texto;
    };
    const std::string ve_nucleo = "; nucleo sees only itself and base, plataforma";
    const struct {
        const char* nombre;
        // Laid over arbol_limpio: a path found there takes the new text, another path adds a file.
        // Empty when preparar does all the work.
        Archivos archivos;
        // Called with the folder above src/ once the files are written, for what escribir cannot
        // make, such as a link.
        std::function<void(const fs::path&)> preparar;
        // In the order the check reports them, as the whole list is compared.
        std::vector<std::string> fallos;
    } casos[] = {
        {"a name through .., quoted",
         {{"nucleo/comun.cpp", "#include \"comun.hpp\"\n#include \"nucleo/../aplicacion/inicio.hpp\"\n"}},
         {},
         {"src/nucleo/comun.cpp:2: nucleo may not include aplicacion/inicio.hpp (written "
          "\"nucleo/../aplicacion/inicio.hpp\") (layer aplicacion)" + ve_nucleo}},
        {"a name through .., in angle brackets",
         {{"nucleo/comun.cpp", "#include <nucleo/../aplicacion/inicio.hpp>\n"}},
         {},
         {"src/nucleo/comun.cpp:1: nucleo may not include aplicacion/inicio.hpp (written "
          "\"nucleo/../aplicacion/inicio.hpp\") (layer aplicacion)" + ve_nucleo}},
        {"a library's folder left through ..",
         {{"nucleo/comun.cpp", "#include <nlohmann/../sys/stat.h>\n"}},
         {},
         {sistema("src/nucleo/comun.cpp:1", "nucleo", "nlohmann/../sys/stat.h")}},
        {"an unmatched [ or a ; before a later include",
         {{"nucleo/comun.cpp", "#include \"nucleo/comun.hpp\" // see [1\n#include <unistd.h>\nint a; // ]; [\n"
                               "#include <fcntl.h>\n"}},
         {},
         {sistema("src/nucleo/comun.cpp:2", "nucleo", "unistd.h"), sistema("src/nucleo/comun.cpp:4", "nucleo", "fcntl.h")}},
        {"a file of another kind",
         {{"nucleo/x.inc", "#include <unistd.h>\n#include \"aplicacion/inicio.hpp\"\n"},
          {"nucleo/comun.cpp", "#include \"x.inc\"\n"}},
         {},
         {"src/nucleo/x.inc: a kind of file the layer check does not know; src/ holds only .cpp .hpp .h .js files"}},
        {"a file with no extension",
         {{"base/LEEME", "#include <unistd.h>\n"}},
         {},
         {"src/base/LEEME: a kind of file the layer check does not know; src/ holds only .cpp .hpp .h .js files"}},
        {"system headers no deny-list named",
         {{"nucleo/comun.cpp", "#include <signal.h>\n#include <glob.h>\n#include <regex.h>\n#include <net/if.h>\n"
                               "#include <execinfo.h>\n#include \"unistd.h\"\n#include <regex>\n"}},
         {},
         {sistema("src/nucleo/comun.cpp:1", "nucleo", "signal.h"), sistema("src/nucleo/comun.cpp:2", "nucleo", "glob.h"),
          sistema("src/nucleo/comun.cpp:3", "nucleo", "regex.h"), sistema("src/nucleo/comun.cpp:4", "nucleo", "net/if.h"),
          sistema("src/nucleo/comun.cpp:5", "nucleo", "execinfo.h"), sistema("src/nucleo/comun.cpp:6", "nucleo", "unistd.h")}},
        {"GTK outside the shell",
         {{"aplicacion/bandeja.cpp", "#include <gtk/gtk.h>\n"}},
         {},
         {sistema("src/aplicacion/bandeja.cpp:1", "aplicacion", "gtk/gtk.h")}},
        {"other spellings of an include",
         {{"nucleo/comun.cpp", "#/* a */include <unistd.h>\n%:include <fcntl.h>\n#\\\ninclude <glob.h>\n"
                               "#include_next <poll.h>\n  #  import <dlfcn.h>\r\n#include <pwd.h>\r#include <grp.h>\n"}},
         {},
         {sistema("src/nucleo/comun.cpp:1", "nucleo", "unistd.h"), sistema("src/nucleo/comun.cpp:2", "nucleo", "fcntl.h"),
          sistema("src/nucleo/comun.cpp:3", "nucleo", "glob.h"), sistema("src/nucleo/comun.cpp:5", "nucleo", "poll.h"),
          sistema("src/nucleo/comun.cpp:6", "nucleo", "dlfcn.h"), sistema("src/nucleo/comun.cpp:7", "nucleo", "pwd.h"),
          sistema("src/nucleo/comun.cpp:8", "nucleo", "grp.h")}},
        {"a directive split by a comment over two lines",
         {{"nucleo/comun.cpp", "# /* a\n*/ include <unistd.h>\n"}},
         {},
         {"src/nucleo/comun.cpp:1: a directive whose name follows a comment that goes on to the next line; write the "
          "directive on its own line"}},
        {"a name given by a macro",
         {{"nucleo/comun.cpp", "#define CABECERA \"aplicacion/inicio.hpp\"\n#include CABECERA\n"}},
         {},
         {"src/nucleo/comun.cpp:2: an include whose name the layer check cannot read (CABECERA); name the header in \"\" "
          "or <>"}},
        {"a NUL byte before an include",
         {{"nucleo/comun.cpp", "int a;\0\n#include <unistd.h>\n"s}},
         {},
         {"src/nucleo/comun.cpp: holds a NUL byte, past which the layer check cannot read"}},
        {"a file outside src/",
         {{"nucleo/comun.cpp", "#include \"../../fuera.hpp\"\n#include <../fuera.hpp>\n"}},
         [](const fs::path& raiz) { prueba::escribir_archivo(raiz / "fuera.hpp", ""); },
         {"src/nucleo/comun.cpp:1: nucleo includes ../../fuera.hpp, a file outside src/",
          "src/nucleo/comun.cpp:2: nucleo includes ../fuera.hpp, a file outside src/"}},
        {"an include up the layers",
         {{"base/texto.hpp", "#include \"nucleo/comun.hpp\"\n"}},
         {},
         {"src/base/texto.hpp:1: base may not include nucleo/comun.hpp (layer nucleo); base sees only itself"}},
        {"the program including the shell",
         {{"main.cpp", "#include \"plataforma/linux/shell/ventana_gtk.hpp\"\n"}},
         {},
         {"src/main.cpp:1: main may not include plataforma/linux/shell/ventana_gtk.hpp (layer shell); main sees only "
          "itself and base, plataforma, nucleo, compartido, comunidad, juego, cuenta, actualizador, aplicacion, interfaz"}},
        {"a subsystem including another",
         {{"juego/cache.hpp", "#include \"cuenta/entrada.hpp\"\n"}},
         {},
         {"src/juego/cache.hpp:1: subsystem juego may not include cuenta/entrada.hpp of subsystem cuenta: move what they "
          "share to compartido/ or let aplicacion/ hand juego a callback"}},
        {"a folder with no row",
         {{"otra/x.hpp", "#include <vector>\n"}},
         {},
         {"src/otra/x.hpp: no row of the layer table holds this file (cmake/capas.cmake)"}},
        {"a link",
         {},
         [](const fs::path& raiz) {
             prueba::escribir_archivo(raiz / "fuera.hpp", "#include <unistd.h>\n");
             // The folder nucleo must exist by now, because create_symlink makes no parents;
             // arbol_limpio has put it there. The target holds a system include, yet only the link
             // itself is expected in the list.
             fs::create_symlink(raiz / "fuera.hpp", raiz / "src" / "nucleo" / "enlace.hpp");
         },
         {"src/nucleo/enlace.hpp: a link; the layer check reads only the files themselves"}},
    };
    // Line numbers follow the source as written. In "other spellings of an include" the directive
    // split by a backslash is placed at its first line, 3, and a lone \r ends a line, which puts
    // pwd.h on 7 and grp.h on 8.
    for (const auto& caso : casos) {
        // A folder for each case, so that no file or stamp of one case is there for the next.
        prueba::CarpetaTemporal carpeta;
        escribir(carpeta.ruta() / "src", arbol_limpio);
        // Must come after arbol_limpio, or the starting text would cover the broken one.
        escribir(carpeta.ruta() / "src", caso.archivos);
        // Calling an empty std::function throws, hence the test.
        if (caso.preparar) caso.preparar(carpeta.ruta());
        const auto corrida = comprobar(carpeta.ruta());
        EXPECT_NE(corrida.estado, 0) << caso.nombre;
        EXPECT_EQ(corrida.fallos, caso.fallos) << caso.nombre << "\n" << corrida.salida;
    }
}

}  // namespace
}  // namespace tkvl

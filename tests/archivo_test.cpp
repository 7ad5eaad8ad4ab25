// Files that other programs can put in the launcher's place: a named pipe, a file far too
// large, a link to a device. Each reader takes its own failure path, at once and without
// holding its thread.
#include "aplicacion/anterior.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/registro.hpp"
#include "soporte/entorno.hpp"
#include "soporte/tuberias.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <tuple>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plataforma::RaizRegistro;

const std::string fallo_sesion_vieja = "la sesión de Electron no se ha podido leer: habrá que entrar otra vez";
const std::string token = "un-token-de-sesion-de-treinta-y-tantos";

bool log_dice(const std::string& linea) {
    std::error_code error;
    if (!fs::exists(carpeta_datos() / "launcher.log", error)) return false;
    return prueba::leer_archivo(carpeta_datos() / "launcher.log").find(linea) != std::string::npos;
}

bool hay_valor_run() {
    auto apertura = plataforma::abrir_clave(RaizRegistro::usuario, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                            false);
    return apertura && (*apertura)->leer_texto("valor").has_value();
}

// The kB of resident memory at its peak since the last reset.
long pico_kib() {
    std::ifstream estado("/proc/self/status");
    for (std::string linea; std::getline(estado, linea);)
        if (linea.starts_with("VmHWM:")) return std::stol(linea.substr(6));
    return -1;
}
void reiniciar_pico() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Caso {
    const char* nombre;
    // Where the pipe goes, once the rest is in place.
    std::function<fs::path(const prueba::EntornoPrueba&)> preparar;
    // The reader, and whether it took its failure path.
    std::function<bool()> leer_y_comprobar;
};

class ArchivosDeFuera : public ::testing::Test {
protected:
    prueba::EntornoPrueba entorno;
};

TEST_F(ArchivosDeFuera, UnaTuberiaEnLugarDelArchivoNoDetieneANadie) {
    const std::vector<Caso> casos = {
        {"ajustes.json: los valores por defecto", [](auto&) { return ruta_ajustes(); },
         [] { return leer_ajustes() == ajustes_por_defecto(); }},
        {"registro.json: un almacén vacío", [](auto& e) { return e.registro(); }, [] { return !hay_valor_run(); }},
        {"sesion.dat: sin sesión", [](auto&) { return ruta_sesion(); }, [] { return !leer_sesion(); }},
        {"clave de protección: sin sesión",
         [](auto& e) {
             guardar_sesion(token);
             EXPECT_TRUE(leer_sesion());
             fs::remove(e.clave_proteccion());
             return e.clave_proteccion();
         },
         [] { return !leer_sesion(); }},
        {"sesion.bin: la línea de fallo y el archivo fuera", [](auto&) { return ruta_sesion_vieja(); },
         [] {
             importar_sesion_vieja();
             return log_dice(fallo_sesion_vieja) && !fs::exists(fs::symlink_status(ruta_sesion_vieja()));
         }},
        {"Local State: la línea de fallo",
         [](auto&) {
             prueba::escribir_archivo(ruta_sesion_vieja(), "v10" + std::string(40, 'x'));
             return carpeta_datos() / "Local State";
         },
         [] {
             importar_sesion_vieja();
             return log_dice(fallo_sesion_vieja);
         }},
    };
    for (const auto& caso : casos) {
        prueba::EntornoPrueba propio;
        fs::create_directories(carpeta_datos());
        const auto tuberia = caso.preparar(propio);
        ASSERT_TRUE(prueba::crear_tuberia(tuberia)) << caso.nombre;
        bool tomado = false;
        EXPECT_TRUE(prueba::termina_a_tiempo([&] { tomado = caso.leer_y_comprobar(); }, {tuberia}, 5s))
            << caso.nombre << ": waited in the pipe's open";
        EXPECT_TRUE(tomado) << caso.nombre;
    }
}

// The writers' side: the settings' temporary file and the launcher's log as named pipes.
// A writer caught in the open is let go by opening the pipe for reading.
TEST_F(ArchivosDeFuera, UnaTuberiaDondeSeEscribeNoDetieneANadie) {
    const std::vector<std::pair<const char*, std::function<fs::path()>>> casos = {
        {"el temporal de ajustes.json",
         [] {
             auto temporal = ruta_ajustes();
             temporal += "." + std::to_string(::getpid()) + ".tmp";
             return temporal;
         }},
        {"launcher.log", [] { return carpeta_datos() / "launcher.log"; }},
    };
    for (const auto& [nombre, ruta] : casos) {
        prueba::EntornoPrueba propio;
        fs::create_directories(carpeta_datos());
        const auto tuberia = ruta();
        ASSERT_TRUE(prueba::crear_tuberia(tuberia)) << nombre;
        auto hecho = std::async(std::launch::async, [] {
            guardar_ajustes(Json{{"avisos", false}});
            escribir_log("una línea");
        });
        const bool a_tiempo = hecho.wait_for(5s) == std::future_status::ready;
        if (!a_tiempo) {
            const int lector = ::open(tuberia.c_str(), O_RDONLY | O_NONBLOCK);
            hecho.wait();
            ::close(lector);
        }
        EXPECT_TRUE(a_tiempo) << nombre << ": waited in the pipe's open";
    }
}

// Regression: the temporary file was opened with truncation, not made anew, so a second
// name of a player's file put at its name was overwritten and a 0666 file kept its mode.
TEST_F(ArchivosDeFuera, LoPuestoEnElNombreDelTemporalNoSeEscribeNiDejaSuModo) {
    struct Destino {
        const char* nombre;
        std::function<fs::path()> ruta;
        std::function<void()> guardar;
        std::function<bool()> guardado;
        mode_t ajenos;  // mode bits nobody else may have on the result
    };
    const std::vector<Destino> casos = {
        {"ajustes.json", [] { return ruta_ajustes(); }, [] { guardar_ajustes(Json{{"avisos", false}}); },
         [] { return leer_ajustes()["avisos"] == false; }, 022},
        {"sesion.dat", [] { return ruta_sesion(); }, [] { guardar_sesion(token); },
         [] { return leer_sesion() == token; }, 077},
    };
    const std::vector<std::pair<const char*, std::function<void(const fs::path&, const fs::path&)>>> plantados = {
        {"otro nombre de un archivo del jugador", [](auto& del_jugador, auto& temporal) {
             fs::create_hard_link(del_jugador, temporal);
         }},
        {"un enlace a un archivo del jugador", [](auto& del_jugador, auto& temporal) {
             fs::create_symlink(del_jugador, temporal);
         }},
        {"un archivo 0666", [](auto&, auto& temporal) {
             prueba::escribir_archivo(temporal, "");
             fs::permissions(temporal, fs::perms(0666));
         }},
    };
    for (const auto& caso : casos)
        for (const auto& [plantado, plantar] : plantados) {
            prueba::EntornoPrueba propio;
            fs::create_directories(carpeta_datos());
            const auto del_jugador = propio.raiz() / "del-jugador";
            prueba::escribir_archivo(del_jugador, "lo que escribió el jugador");
            auto temporal = caso.ruta();
            temporal += "." + std::to_string(::getpid()) + ".tmp";
            plantar(del_jugador, temporal);
            caso.guardar();
            EXPECT_EQ(prueba::leer_archivo(del_jugador), "lo que escribió el jugador") << caso.nombre << ", " << plantado;
            EXPECT_TRUE(caso.guardado()) << caso.nombre << ", " << plantado;
            const auto modo = static_cast<mode_t>(fs::status(caso.ruta()).permissions());
            EXPECT_EQ(modo & caso.ajenos, 0u) << caso.nombre << ", " << plantado << std::oct << ": " << modo;
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporal))) << caso.nombre << ", " << plantado;
        }
}

// A file only just over its bound: what it holds would be taken if it were read.
TEST_F(ArchivosDeFuera, UnArchivoPorEncimaDeSuTopeNoSeLee) {
    fs::create_directories(carpeta_datos());
    const auto rellenar = [](const fs::path& ruta, const std::string& texto, std::size_t tamano) {
        prueba::escribir_archivo(ruta, texto + std::string(tamano - texto.size(), ' '));
    };
    const std::string almacen =
        R"({"HKEY_CURRENT_USER": {"software\\microsoft\\windows\\currentversion\\run": )"
        R"({"valor": {"tipo": "REG_SZ", "dato": "x"}}}})";

    rellenar(ruta_ajustes(), R"({"avisos": false})", limite_archivo_ajustes);
    EXPECT_EQ(leer_ajustes()["avisos"], false) << "at the bound it is read";
    rellenar(ruta_ajustes(), R"({"avisos": false})", limite_archivo_ajustes + 1);
    EXPECT_EQ(leer_ajustes(), ajustes_por_defecto());

    rellenar(entorno.registro(), almacen, 4 * 1024 * 1024);
    EXPECT_TRUE(hay_valor_run()) << "at the bound it is read";
    rellenar(entorno.registro(), almacen, 4 * 1024 * 1024 + 1);
    EXPECT_FALSE(hay_valor_run());
}

// Regression: a session file of 1.5 GB was read whole into memory, and a link to a
// device had no end at all.
TEST_F(ArchivosDeFuera, UnaSesionEnormeOUnEnlaceAUnDispositivoNoSeLeen) {
    fs::create_directories(carpeta_datos());
    {
        std::ofstream(ruta_sesion(), std::ios::binary) << "x";
    }
    fs::resize_file(ruta_sesion(), 1'500'000'000);  // sparse: no disk taken
    reiniciar_pico();
    const long antes = pico_kib();
    EXPECT_FALSE(leer_sesion());
    EXPECT_LT(pico_kib() - antes, 64 * 1024) << "kB held at the peak";

    fs::remove(ruta_sesion());
    fs::create_symlink("/dev/zero", ruta_sesion());
    EXPECT_TRUE(prueba::termina_a_tiempo([] { EXPECT_FALSE(leer_sesion()); }, {}, 5s));
}

// Only what the open descriptor says is a regular file is taken: a pipe whose writer is
// there and about to write, a link to a device that never ends.
TEST_F(ArchivosDeFuera, SoloUnArchivoRegularSegunElDescriptorAbierto) {
    const auto tuberia = entorno.raiz() / "tuberia";
    ASSERT_TRUE(prueba::crear_tuberia(tuberia));
    const auto senal = std::signal(SIGPIPE, SIG_IGN);  // the reader may be gone by the write
    auto escritor = std::async(std::launch::async, [&] {
        const int fd = ::open(tuberia.c_str(), O_WRONLY | O_CLOEXEC);  // until a reader opens
        if (fd < 0) return;
        (void)::write(fd, "datos", 5);
        ::close(fd);
    });
    bool rechazada = false;
    EXPECT_TRUE(prueba::termina_a_tiempo(
        [&] { rechazada = !plataforma::ArchivoExterno::abrir(tuberia, plataforma::Enlaces::seguir); }, {tuberia}));
    EXPECT_TRUE(rechazada);
    // The writer is let go by a reader of its own when the open did not reach it.
    while (escritor.wait_for(20ms) != std::future_status::ready) ::close(::open(tuberia.c_str(), O_RDONLY | O_NONBLOCK));
    std::signal(SIGPIPE, senal);

    fs::create_symlink("/dev/urandom", entorno.raiz() / "aleatorio");
    EXPECT_FALSE(plataforma::ArchivoExterno::abrir(entorno.raiz() / "aleatorio", plataforma::Enlaces::seguir));
}

// A file that grows after the open is read up to its bound and no further.
TEST_F(ArchivosDeFuera, UnArchivoQueCreceTrasAbrirloNoPasaDeSuTope) {
    const auto ruta = entorno.raiz() / "creciente";
    prueba::escribir_archivo(ruta, std::string(10, 'a'));
    for (const auto& [tope, leido] : std::vector<std::pair<std::uint64_t, std::optional<std::size_t>>>{
             {50, std::nullopt}, {110, 110}, {200, 110}}) {
        prueba::escribir_archivo(ruta, std::string(10, 'a'));
        auto archivo = plataforma::ArchivoExterno::abrir(ruta, plataforma::Enlaces::seguir);
        ASSERT_TRUE(archivo);
        std::ofstream(ruta, std::ios::binary | std::ios::app) << std::string(100, 'b');
        const auto bytes = archivo->leer_todo(tope);
        EXPECT_EQ(bytes ? std::optional(bytes->size()) : std::nullopt, leido) << tope;
    }
}

// What each reader holds at its peak for a file far over its bound, yet under the next
// power of a thousand: the bound, not the memory, turns it away.
TEST_F(ArchivosDeFuera, LosTopesDeLaSesionYDeLocalStateNoDejanLeerDeMas) {
    const std::vector<std::tuple<const char*, std::function<fs::path()>, std::uintmax_t, std::function<void()>>> casos = {
        {"sesion.dat", [] { return ruta_sesion(); }, 32u << 20, [] { EXPECT_FALSE(leer_sesion()); }},
        {"sesion.bin", [] { return ruta_sesion_vieja(); }, 32u << 20, [] { importar_sesion_vieja(); }},
        {"Local State",
         [] {
             prueba::escribir_archivo(ruta_sesion_vieja(), "v10" + std::string(40, 'x'));
             return carpeta_datos() / "Local State";
         },
         256u << 20, [] { importar_sesion_vieja(); }},
    };
    for (const auto& [nombre, preparar, tamano, leer] : casos) {
        prueba::EntornoPrueba propio;
        fs::create_directories(carpeta_datos());
        const auto ruta = preparar();
        prueba::escribir_archivo(ruta, "x");
        fs::resize_file(ruta, tamano);  // sparse: no disk taken
        reiniciar_pico();
        const long antes = pico_kib();
        leer();
        EXPECT_LT(pico_kib() - antes, 16 * 1024) << nombre << ": kB held at the peak";
        if (std::string_view(nombre) != "sesion.dat") {
            EXPECT_TRUE(log_dice(fallo_sesion_vieja)) << nombre;
        }
    }
}

// The protection key is exactly its 32 bytes: a byte more makes it no key.
TEST_F(ArchivosDeFuera, UnaClaveDeProteccionConUnByteDeMasNoEsClave) {
    fs::create_directories(carpeta_datos());
    guardar_sesion(token);
    ASSERT_EQ(leer_sesion(), token);
    std::ofstream(entorno.clave_proteccion(), std::ios::binary | std::ios::app) << 'x';
    EXPECT_FALSE(leer_sesion());
    fs::resize_file(entorno.clave_proteccion(), 32);
    EXPECT_EQ(leer_sesion(), token) << "the same key without the byte";
    fs::resize_file(entorno.clave_proteccion(), 31);
    EXPECT_FALSE(leer_sesion());
}

// The descriptor of this process whose link reads `nombre`, or -1.
int descriptor_propio(std::string_view nombre) {
    for (const auto& entrada : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto destino = fs::read_symlink(entrada.path(), error).string();
        if (!error && destino.starts_with(nombre)) return std::stoi(entrada.path().filename().string());
    }
    return -1;
}

// The held installer: what is read after the seal is the sealed copy's own bytes, which
// nobody can change any more, and a file that grows while it is copied is refused.
TEST(ArchivoRetenido, LoQueSeLeeEsLaCopiaSelladaYNadieLaCambia) {
    prueba::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / "instalador";
    prueba::escribir_archivo(ruta, "bytes comprobados");
    const auto leer_todo = [](plataforma::ArchivoRetenido& archivo) {
        std::string texto;
        char bloque[4];
        for (auto leido = archivo.leer(bloque); leido && *leido; leido = archivo.leer(bloque)) texto.append(bloque, *leido);
        return texto;
    };

    {
        plataforma::ArchivoRetenido archivo;
        ASSERT_TRUE(archivo.abrir(ruta));
        // Before the seal another program of the user can reach the copy: what it writes
        // there is in what is read, so the digest of it sees the change.
        const int copia = descriptor_propio("/memfd:instalador");
        ASSERT_GE(copia, 0);
        const int escritor = ::open(("/proc/self/fd/" + std::to_string(copia)).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(escritor, 0);
        ASSERT_EQ(::pwrite(escritor, "!", 1, 17), 1);
        ASSERT_TRUE(archivo.sellar());
        EXPECT_EQ(leer_todo(archivo), "bytes comprobados!");
        // Sealed: no write, no growth, no truncation, through any descriptor.
        EXPECT_EQ(::pwrite(escritor, "X", 1, 0), -1);
        EXPECT_EQ(::pwrite(escritor, "X", 1, 18), -1);
        EXPECT_NE(::ftruncate(escritor, 5), 0);
        ::close(escritor);
        const int otro = ::open(("/proc/self/fd/" + std::to_string(archivo.descriptor())).c_str(), O_RDWR | O_CLOEXEC);
        if (otro >= 0) {
            EXPECT_EQ(::pwrite(otro, "X", 1, 0), -1);
            ::close(otro);
        }
        ASSERT_EQ(::lseek(archivo.descriptor(), 0, SEEK_SET), 0);
        EXPECT_EQ(leer_todo(archivo), "bytes comprobados!");
    }

    // Grown after the open, by a writer that had it open before: refused, whatever it adds.
    fs::permissions(ruta, fs::perms::owner_read | fs::perms::owner_write);
    const int escritor = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(escritor, 0);
    plataforma::ArchivoRetenido archivo;
    ASSERT_TRUE(archivo.abrir(ruta));
    ASSERT_EQ(::write(escritor, "+", 1), 1);
    const auto sellado = archivo.sellar();
    EXPECT_FALSE(sellado);
    ::close(escritor);
    char bloque[4];
    EXPECT_FALSE(archivo.leer(bloque));
}

}  // namespace
}  // namespace tkvl

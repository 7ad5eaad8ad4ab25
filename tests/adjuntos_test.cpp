#include "cuenta/adjuntos.hpp"

#include "soporte/descomprimir.hpp"
#include "soporte/entorno.hpp"
#include "soporte/tuberias.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <thread>

#include <fstream>
#include <random>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
namespace fs = std::filesystem;

// Bytes that differ along the file, so that a window taken from the wrong place shows.
std::string contenido(std::size_t tamano) {
    std::string texto(tamano, '\0');
    for (std::size_t i = 0; i < tamano; ++i) texto[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return texto;
}

std::string datos_de(const Json& registro) {
    const auto gzip = prueba::desde_base64(registro.at("datos").get<std::string>());
    if (!gzip) return "<no es Base64>";
    return prueba::descomprimir_gzip(*gzip).value_or("<no es gzip>");
}

class AdjuntosTest : public ::testing::Test {
protected:
    fs::path app() const { return entorno.localappdata() / "FiveM" / "FiveM.app"; }
    fs::path logs() const { return app() / "logs"; }
    fs::path crashes() const { return app() / "crashes"; }
    prueba::EntornoPrueba entorno;
};

TEST_F(AdjuntosTest, ElFinalDelLogMasNuevo) {
    struct Caso {
        const char* nombre;
        std::size_t tamano;
        std::size_t desde;
    };
    const std::vector<Caso> casos = {
        {"CitizenFX_log_2026-12-31T101010.log", 5'000'000, 2'902'848},
        {"CitizenFX.log", 1'000, 0},
        {"citizenfx_log_exacto.LOG", 2'097'152, 0},
        {"CitizenFX_vacio.log", 0, 0},
    };
    for (const auto& caso : casos) {
        fs::remove_all(logs());
        const auto texto = contenido(caso.tamano);
        escribir_archivo(logs() / caso.nombre, texto);
        escribir_archivo(logs() / "CitizenFX_log_viejo.log", "viejo");
        escribir_archivo(logs() / "otro.log", "no casa");
        fs::last_write_time(logs() / "CitizenFX_log_viejo.log", fs::file_time_type::clock::now() - 1h);
        fs::last_write_time(logs() / "otro.log", fs::file_time_type::clock::now() + 1h);

        const auto adjuntos = adjuntos_reporte(true, true);
        ASSERT_EQ(adjuntos.archivos.size(), 1u) << caso.nombre;
        EXPECT_EQ(adjuntos.archivos[0]["nombre"], std::string(caso.nombre) + ".gz");
        EXPECT_EQ(adjuntos.archivos[0].size(), 2u);
        EXPECT_EQ(datos_de(adjuntos.archivos[0]), texto.substr(caso.desde)) << caso.nombre;
        EXPECT_EQ(adjuntos.etiquetas, std::vector<std::string>{std::string("log ") + caso.nombre});
    }
}

TEST_F(AdjuntosTest, UnLogQueMenguaTrasElegirloNoVa) {
    escribir_archivo(logs() / "CitizenFX_log_a.log", contenido(3'000'000));
    const auto elegido = archivo_mas_reciente(logs(), regex_log_citizenfx());
    ASSERT_TRUE(elegido);
    ASSERT_TRUE(leer_final_log(*elegido));
    fs::resize_file(elegido->ruta, 2'000'000);
    EXPECT_FALSE(leer_final_log(*elegido));
    fs::remove(elegido->ruta);
    EXPECT_FALSE(leer_final_log(*elegido));
}

// Regression: a link named like a log or a dump sent the file it points to (a key of the
// home folder, the launcher's own protection key) to the web site.
TEST_F(AdjuntosTest, UnEnlaceEnLasCarpetasDeFivemNoSeAdjunta) {
    escribir_archivo(entorno.raiz() / "secreto", "la clave privada de alguien");
    escribir_archivo(logs() / "CitizenFX_log_real.log", "el log de verdad");
    escribir_archivo(crashes() / "real.dmp", "el volcado de verdad");
    fs::last_write_time(logs() / "CitizenFX_log_real.log", fs::file_time_type::clock::now() - 1h);
    fs::last_write_time(crashes() / "real.dmp", fs::file_time_type::clock::now() - 1h);
    fs::create_symlink(entorno.raiz() / "secreto", logs() / "CitizenFX_log_nuevo.log");
    fs::create_symlink(entorno.raiz() / "secreto", crashes() / "nuevo.dmp");

    const auto adjuntos = adjuntos_reporte(true, true);
    EXPECT_EQ(adjuntos.etiquetas,
              (std::vector<std::string>{"log CitizenFX_log_real.log", "crash real.dmp"}));
    ASSERT_EQ(adjuntos.archivos.size(), 2u);
    EXPECT_EQ(datos_de(adjuntos.archivos[0]), "el log de verdad");
    EXPECT_EQ(datos_de(adjuntos.archivos[1]), "el volcado de verdad");

    // Picked as a file, then a link in its place by the time it is read: not read.
    const auto elegido = archivo_mas_reciente(logs(), regex_log_citizenfx(), plataforma::Enlaces::rechazar);
    ASSERT_TRUE(elegido);
    fs::remove(elegido->ruta);
    fs::create_symlink(entorno.raiz() / "secreto", elegido->ruta);
    EXPECT_FALSE(leer_final_log(*elegido));
}

// Regression: a second name of a home folder's file, named like the newest log or dump,
// and the crashes folder made a link to a home folder, sent the secret to the web site.
TEST_F(AdjuntosTest, OtroNombreDeUnArchivoOUnaCarpetaEnlazadaNoSeAdjuntan) {
    const auto secreto = entorno.raiz() / "secreto";
    escribir_archivo(secreto, "la clave privada de alguien");
    escribir_archivo(logs() / "CitizenFX_log_real.log", "el log de verdad");
    escribir_archivo(crashes() / "real.dmp", "el volcado de verdad");
    fs::last_write_time(logs() / "CitizenFX_log_real.log", fs::file_time_type::clock::now() - 1h);
    fs::last_write_time(crashes() / "real.dmp", fs::file_time_type::clock::now() - 1h);
    fs::create_hard_link(secreto, logs() / "CitizenFX_log_nuevo.log");
    fs::create_hard_link(secreto, crashes() / "nuevo.dmp");
    EXPECT_EQ(adjuntos_reporte(true, true).etiquetas,
              (std::vector<std::string>{"log CitizenFX_log_real.log", "crash real.dmp"}));

    // The crashes folder made a link to a home folder that holds a newer dump.
    const auto casa = entorno.raiz() / "casa";
    escribir_archivo(casa / "id.dmp", "otra clave privada");
    fs::rename(crashes(), entorno.raiz() / "crashes-de-verdad");
    fs::create_directory_symlink(casa, crashes());
    EXPECT_EQ(adjuntos_reporte(true, true).etiquetas, std::vector<std::string>{"log CitizenFX_log_real.log"});

    // Picked, then another file put at its name: the file read is the one listed.
    const auto elegido = archivo_mas_reciente(logs(), regex_log_citizenfx(), plataforma::Enlaces::rechazar);
    ASSERT_TRUE(elegido);
    ASSERT_TRUE(leer_final_log(*elegido));
    fs::create_hard_link(elegido->ruta, entorno.raiz() / "segundo-nombre");
    EXPECT_FALSE(leer_final_log(*elegido)) << "a second name since it was listed";
    fs::remove(entorno.raiz() / "segundo-nombre");
    ASSERT_TRUE(leer_final_log(*elegido));
    escribir_archivo(logs() / "otro", "otro archivo, más largo que el log");
    fs::rename(logs() / "otro", elegido->ruta);
    EXPECT_FALSE(leer_final_log(*elegido));
}

// Regression: the dump was looked at as a regular file and then opened by its name, so
// a pipe put in its place in between held the report's task for good.
TEST_F(AdjuntosTest, UnLogOUnVolcadoQueSeVuelvenTuberiaNoRetienenElReporte) {
    prueba::Volteo log(logs() / "CitizenFX_log_a.log");
    prueba::Volteo volcado(crashes() / "a.dmp");
    std::size_t con_los_dos = 0;
    const auto fin = std::chrono::steady_clock::now() + 10s;
    EXPECT_TRUE(prueba::termina_a_tiempo(
        [&] {
            for (int i = 0; i < 5'000 && std::chrono::steady_clock::now() < fin; ++i)
                if (adjuntos_reporte(true, true).archivos.size() == 2) ++con_los_dos;
        },
        {log.tuberia(), volcado.tuberia()}, 20s))
        << "a report waited in a pipe's open";
    EXPECT_GT(con_los_dos, 0u);
}

// A GiB of zeros would compress well under the 8 MiB limit: only the read bound keeps it out.
TEST_F(AdjuntosTest, UnVolcadoEnormeSeDejaSinLeer) {
    escribir_archivo(crashes() / "grande.dmp", "x");
    fs::resize_file(crashes() / "grande.dmp", (1ull << 30) + 1);  // sparse: no disk taken
    EXPECT_TRUE(adjuntos_reporte(false, true).archivos.empty());
}

// A dump within the read bound when opened that grows past it while it is read: the
// zeros would compress far under the 8 MiB limit, so only that bound keeps it out.
TEST_F(AdjuntosTest, UnVolcadoQueCreceMientrasSeLeeSeDejaFuera) {
    const auto volcado = crashes() / "creciendo.dmp";
    escribir_archivo(volcado, "x");
    fs::resize_file(volcado, 1ull << 30);  // sparse: no disk taken
    const int aviso = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(aviso, 0);
    ASSERT_GE(::inotify_add_watch(aviso, volcado.c_str(), IN_OPEN), 0);
    std::thread crecer([&] {
        // Grows as soon as the report opens it.
        alignas(inotify_event) char evento[sizeof(inotify_event) + NAME_MAX + 1];
        if (::read(aviso, evento, sizeof evento) > 0) fs::resize_file(volcado, 3ull << 30);
    });
    const auto adjuntos = adjuntos_reporte(false, true);
    crecer.join();
    ::close(aviso);
    EXPECT_TRUE(adjuntos.archivos.empty()) << adjuntos.etiquetas.front();
}

TEST_F(AdjuntosTest, ElVolcadoSegunSuEdad) {
    const auto ahora = fs::file_time_type::clock::now();
    struct Caso {
        const char* nombre;
        fs::file_time_type momento;
        bool adjunto;
    };
    const std::vector<Caso> casos = {
        {"hace 71 horas", ahora - 71h, true},
        {"hace justo 72 horas", ahora - 72h, false},
        {"hace una semana", ahora - 168h, false},
        {"del futuro", ahora + 5h, true},
    };
    // With the present fixed at a whole second, 72 hours to the 100 ns unit.
    const auto unidades_de = [](const fs::path& ruta) {
        struct stat datos {};
        EXPECT_EQ(::stat(ruta.c_str(), &datos), 0);
        return (static_cast<std::int64_t>(datos.st_mtim.tv_sec) + 11'644'473'600LL) * 10'000'000LL +
               datos.st_mtim.tv_nsec / 100;
    };
    constexpr std::int64_t horas_72 = 2'592'000'000'000LL;
    const struct {
        const char* nombre;
        std::int64_t pasado;  // the present minus the dump's time
        bool adjunto;
    } exactos[] = {
        {"72 horas menos una unidad", horas_72 - 1, true},
        {"72 horas exactas", horas_72, false},
        {"una unidad en el futuro", -1, true},
    };
    for (const auto& caso : exactos) {
        fs::remove_all(crashes());
        escribir_archivo(crashes() / "fallo.DMP", "volcado");
        fs::last_write_time(crashes() / "fallo.DMP", std::chrono::floor<std::chrono::seconds>(ahora) - 100h);
        fijar_reloj_adjuntos(unidades_de(crashes() / "fallo.DMP") + caso.pasado);
        const auto adjuntos = adjuntos_reporte(false, true);
        fijar_reloj_adjuntos(std::nullopt);
        EXPECT_EQ(adjuntos.archivos.size(), caso.adjunto ? 1u : 0u) << caso.nombre;
    }
    for (const auto& caso : casos) {
        fs::remove_all(crashes());
        escribir_archivo(crashes() / "fallo.DMP", "volcado");
        escribir_archivo(crashes() / "mas-nuevo.txt", "no casa");
        fs::last_write_time(crashes() / "fallo.DMP", caso.momento);
        const auto adjuntos = adjuntos_reporte(false, true);
        if (!caso.adjunto) {
            EXPECT_TRUE(adjuntos.archivos.empty()) << caso.nombre;
            continue;
        }
        ASSERT_EQ(adjuntos.archivos.size(), 1u) << caso.nombre;
        EXPECT_EQ(adjuntos.archivos[0]["nombre"], "fallo.DMP.gz");
        EXPECT_EQ(datos_de(adjuntos.archivos[0]), "volcado");
        EXPECT_EQ(adjuntos.etiquetas, std::vector<std::string>{"crash fallo.DMP"});
    }
}

TEST_F(AdjuntosTest, LosDosEnOrdenYNadaSinPedirloOSinCarpeta) {
    escribir_archivo(logs() / "CitizenFX_log_1.log", "log");
    escribir_archivo(crashes() / "a.dmp", "dmp");
    const auto ambos = adjuntos_reporte(true, true);
    EXPECT_EQ(ambos.etiquetas, (std::vector<std::string>{"log CitizenFX_log_1.log", "crash a.dmp"}));
    ASSERT_EQ(ambos.archivos.size(), 2u);
    EXPECT_EQ(datos_de(ambos.archivos[1]), "dmp");
    EXPECT_EQ(adjuntos_reporte(false, true).etiquetas, std::vector<std::string>{"crash a.dmp"});
    const auto ninguno = adjuntos_reporte(false, false);
    EXPECT_TRUE(ninguno.archivos.empty());
    EXPECT_TRUE(ninguno.etiquetas.empty());
    fs::remove_all(app());
    EXPECT_TRUE(adjuntos_reporte(true, true).archivos.empty());
}

TEST_F(AdjuntosTest, UnVolcadoGrandeQueNoComprimeSeQuedaFueraYElLogVa) {
    escribir_archivo(logs() / "CitizenFX_log_1.log", "log");
    // A large sparse dump: a gap, then random bytes that compress to more than 8 MiB.
    const auto volcado = crashes() / "grande.dmp";
    escribir_archivo(volcado, "");
    const std::uintmax_t hueco = 256ull << 20;
    fs::resize_file(volcado, hueco);
    {
        std::ofstream salida(volcado, std::ios::binary | std::ios::in | std::ios::out);
        salida.seekp(static_cast<std::streamoff>(hueco));
        std::mt19937_64 azar(3);
        std::vector<std::uint64_t> ruido(1 << 17);
        for (int i = 0; i < 9; ++i) {
            for (auto& v : ruido) v = azar();
            salida.write(reinterpret_cast<const char*>(ruido.data()), static_cast<std::streamsize>(ruido.size() * 8));
        }
    }
    const auto adjuntos = adjuntos_reporte(true, true);
    EXPECT_EQ(adjuntos.etiquetas, std::vector<std::string>{"log CitizenFX_log_1.log"});

    // Just under the limit it goes along.
    fs::resize_file(volcado, hueco + (7u << 20));
    const auto con_volcado = adjuntos_reporte(false, true);
    ASSERT_EQ(con_volcado.etiquetas, std::vector<std::string>{"crash grande.dmp"});
    EXPECT_EQ(datos_de(con_volcado.archivos[0]).size(), hueco + (7u << 20));
}

}  // namespace
}  // namespace tkvl

#include "aplicacion/tareas.hpp"

#include "actualizador/estado.hpp"
#include "base/tareas.hpp"
#include "compartido/sesion.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/web_prueba.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/strand.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;

// A copy of this program started with this variable runs the start-up task and stops
// before any test: whether it counts as installed depends on where the copy lies.
const bool solo_tarea_inicio = [] {
    if (std::getenv("TKVL_PRUEBA_TAREA_INICIO")) {
        prueba::ejecutar(tarea_inicio());
        std::_Exit(0);
    }
    return false;
}();

// A task running until the test ends, then cancelled and waited for, so that periodic
// tasks never reach into the next test.
class EnMarcha {
public:
    explicit EnMarcha(asio::awaitable<void> tarea) : hebra_(asio::make_strand(pool_trabajo())) {
        fin_ = asio::co_spawn(hebra_, std::move(tarea), asio::bind_cancellation_slot(senal_->slot(), asio::use_future));
    }
    ~EnMarcha() {
        asio::post(hebra_, [senal = senal_] { senal->emit(asio::cancellation_type::terminal); });
        try {
            fin_.get();
        } catch (...) {
            // Cancelled in a wait: the way a periodic task ends.
        }
    }
    EnMarcha(const EnMarcha&) = delete;
    EnMarcha& operator=(const EnMarcha&) = delete;

private:
    asio::strand<asio::thread_pool::executor_type> hebra_;
    std::shared_ptr<asio::cancellation_signal> senal_ = std::make_shared<asio::cancellation_signal>();
    std::future<void> fin_;
};

class TareasTest : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
        prueba::reiniciar_estado_datos();
    }

    std::vector<Json> empujes() const {
        std::vector<Json> lista;
        for (const auto& evento : doble.eventos())
            if (evento.evento == "datos") lista.push_back(Json::parse(evento.json));
        return lista;
    }
    std::size_t pedidas(std::string_view ruta) const { return web.peticiones(ruta).size(); }

    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
    prueba::WebPrueba& web = prueba::web_en_marcha();
};

TEST_F(TareasTest, LasCargasDeArranquePidenSoloMientrasFaltaElEstadoDelServidor) {
    const struct {
        const char* nombre;
        std::vector<const char*> caidas;
        std::size_t refrescos;
    } casos[] = {
        {"todo responde", {}, 1},
        {"la web no responde a nada", {"/api/launcher", "/api/estado", "/api/novedades"}, 4},
        {"solo falla /api/estado", {"/api/estado"}, 4},
        {"solo falla /api/launcher", {"/api/launcher"}, 1},
    };
    PlazosTareas plazos;
    plazos.segundo = 80ms;  // loads at 0.4, 0.96 and 1.6 s; the grid and the player wait stay long
    for (const auto& caso : casos) {
        SetUp();
        web.reiniciar();
        const auto comienzo = std::chrono::steady_clock::now();
        for (const auto ruta : caso.caidas) web.responder(ruta, 503, Json{{"error", "caída"}});
        {
            // The setup step's order.
            EnMarcha inicio(tarea_inicio());
            EnMarcha periodica(tarea_datos_periodica(plazos));
            EnMarcha carga5(tarea_primeras_cargas(5, plazos));
            EnMarcha carga12(tarea_primeras_cargas(12, plazos));
            EnMarcha carga20(tarea_primeras_cargas(20, plazos));
            EnMarcha cuenta(tarea_cuenta_periodica(plazos));
            EXPECT_TRUE(web.esperar("/api/estado", caso.refrescos, 5s)) << caso.nombre;
            std::this_thread::sleep_until(comienzo + 2100ms);
        }
        EXPECT_EQ(pedidas("/api/estado"), caso.refrescos) << caso.nombre;
        EXPECT_EQ(pedidas("/api/launcher"), caso.refrescos) << caso.nombre;
        // One push per refresh: the start-up task pushes nothing.
        const auto vistos = empujes();
        ASSERT_EQ(vistos.size(), caso.refrescos) << caso.nombre;
        EXPECT_TRUE(vistos[0].contains("t")) << caso.nombre;
    }
}

TEST_F(TareasTest, LosTicsAtrasadosSeTomanEnCuantoTerminaElRefresco) {
    PlazosTareas plazos;
    plazos.periodo_datos = 200ms;
    // The first refresh outlasts ten ticks of the grid.
    web.retrasar("/api/estado", 2000ms);
    const auto inicio = std::chrono::steady_clock::now();
    EnMarcha periodica(tarea_datos_periodica(plazos));
    ASSERT_TRUE(web.esperar("/api/estado", 1, 2s));
    web.retrasar("/api/estado", 0ms);
    // Caught up at once, the twelfth refresh is that of the grid's point at 2.2 s; a
    // task that skipped or delayed the late ticks would reach it only after 4 s.
    const auto resto = 3200ms - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    ASSERT_TRUE(web.esperar("/api/estado", 12, resto));
    // And it stays on the grid: no refresh ahead of its point.
    std::this_thread::sleep_for(300ms);
    const auto transcurrido = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    EXPECT_LE(pedidas("/api/estado"), static_cast<std::size_t>(transcurrido / plazos.periodo_datos) + 1);
}

TEST_F(TareasTest, ElRefrescoDelJugadorEmpujaCadaEsperaConOSinSesion) {
    PlazosTareas plazos;
    plazos.espera_cuenta = 150ms;
    const struct {
        const char* nombre;
        bool con_sesion;
        bool cuenta;
    } casos[] = {{"sin sesión", false, false}, {"con sesión", true, true}};
    for (const auto& caso : casos) {
        SetUp();
        web.reiniciar();
        guardar_sesion(caso.con_sesion ? std::optional(prueba::token_prueba) : std::nullopt);
        {
            EnMarcha cuenta(tarea_cuenta_periodica(plazos));
            std::this_thread::sleep_for(100ms);
            EXPECT_TRUE(empujes().empty()) << caso.nombre;
            for (int i = 0; i < 200 && empujes().size() < 2; ++i) std::this_thread::sleep_for(10ms);
        }
        const auto vistos = empujes();
        ASSERT_GE(vistos.size(), 2u) << caso.nombre;
        EXPECT_EQ(vistos[1]["cuenta"].is_object(), caso.cuenta) << caso.nombre;
        EXPECT_EQ(pedidas("/api/launcher/yo") > 0, caso.con_sesion) << caso.nombre;
        EXPECT_EQ(pedidas("/api/estado"), 0u) << caso.nombre;
    }
}

TEST_F(TareasTest, LaTareaDeInicioLeeAlJugadorUnaVezYNoEmpuja) {
    guardar_sesion(prueba::token_prueba);
    const auto carpeta = carpeta_actualizacion();
    prueba::escribir_archivo(carpeta / "ToravelKelvane-Launcher-2.0.2-instalador.exe.parcial", "a medias");
    prueba::ejecutar(tarea_inicio());
    EXPECT_EQ(pedidas("/api/launcher/yo"), 1u);
    EXPECT_TRUE(empujes().empty());
    // This test program lies beside no uninstall.exe: a portable copy keeps the folder.
    EXPECT_TRUE(std::filesystem::exists(carpeta));
}

TEST_F(TareasTest, SoloUnaCopiaInstaladaBorraLaCarpetaDeActualizacion) {
    const struct {
        const char* nombre;
        bool instalada;
    } casos[] = {{"instalada", true}, {"portátil", false}};
    for (const auto& caso : casos) {
        const auto carpeta = carpeta_actualizacion();
        prueba::escribir_archivo(carpeta / "resto.exe", "resto");
        const prueba::CarpetaTemporal programa;
        const auto copia = programa.ruta() / "toravel-kelvane-launcher";
        std::filesystem::copy_file("/proc/self/exe", copia);
        std::filesystem::permissions(copia, std::filesystem::perms::owner_all);
        if (caso.instalada) prueba::escribir_archivo(programa.ruta() / "uninstall.exe", "");
        const std::string orden = "TKVL_PRUEBA_TAREA_INICIO=1 '" + copia.string() + "'";
        EXPECT_EQ(std::system(orden.c_str()), 0) << caso.nombre;
        EXPECT_EQ(std::filesystem::exists(carpeta), !caso.instalada) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl

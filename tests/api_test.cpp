#include "comunidad/api.hpp"

#include "nucleo/comun.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tkvl {
namespace {

struct CasoDireccion {
    const char* nombre;
    std::string texto;
    bool valida;
};

TEST(DireccionValida, Tabla) {
    const std::vector<CasoDireccion> casos = {
        {"host y puerto", "toravelkelvane.es:30120", true},
        {"en mayúsculas", "TORAVELKELVANE.ES:30120", true},
        {"guiones y dígitos", "play-1.example.net:30120", true},
        {"ip", "127.0.0.1:30120", true},
        {"puerto de dos ceros", "host:00", true},
        {"puerto de cinco nueves", "host:99999", true},
        {"puerto de un dígito", "toravelkelvane.es:3", false},
        {"puerto de seis dígitos", "toravelkelvane.es:301200", false},
        {"sin puerto", "toravelkelvane.es", false},
        {"sin host", ":30120", false},
        {"blanco al final", "toravelkelvane.es:30120 ", false},
        {"blanco al principio", " toravelkelvane.es:30120", false},
        {"salto de línea al final", "toravelkelvane.es:30120\n", false},
        {"con esquema", "fivem://toravelkelvane.es:30120", false},
        {"con otro esquema", "https://toravelkelvane.es:30120", false},
        {"barra baja en el host", "toravel_kelvane.es:30120", false},
        {"letra fuera de ASCII", "toravelkelvañe.es:30120", false},
        {"signo Kelvin que se pliega a k", "toravel\u212Aelvane.es:30120", false},
        {"s larga que se pliega a s", "toravelkelvane.e\u017F:30120", false},
        {"enlace de unión", "cfx.re/join/ab12cd", true},
        {"enlace de unión en mayúsculas", "CFX.RE/JOIN/AB12CD", true},
        {"enlace de unión mezclado", "Cfx.Re/Join/aB12Cd", true},
        {"enlace de unión sin código", "cfx.re/join/", false},
        {"enlace de unión con barra final", "cfx.re/join/ab12cd/", false},
        {"enlace de unión con esquema", "https://cfx.re/join/ab12cd", false},
        {"otro host de unión", "cfxxre/join/ab12cd", false},
        {"vacío", "", false},
    };
    for (const auto& caso : casos) EXPECT_EQ(direccion_valida(caso.texto), caso.valida) << caso.nombre;
}

TEST(DireccionValida, DesdeVariosHilosALaVez) {
    std::vector<std::thread> hilos;
    std::atomic<int> aciertos{0};
    for (int i = 0; i < 8; ++i)
        hilos.emplace_back([&] {
            if (direccion_valida("toravelkelvane.es:30120") && !direccion_valida("x")) ++aciertos;
        });
    for (auto& hilo : hilos) hilo.join();
    EXPECT_EQ(aciertos.load(), 8);
}

TEST(EstadoDatos, AntesDeRefrescarNoHayCacheYLaConexionEsLaDeLaConfiguracion) {
    EXPECT_FALSE(clonar_cache_web().has_value());
    EXPECT_EQ(clonar_conexion(), config_texto("conexion"));
    EXPECT_EQ(clonar_conexion(), "toravelkelvane.es:30120");
    auto estado = bloquear_estado_datos();
    EXPECT_FALSE(estado->cuenta.has_value());
    EXPECT_FALSE(estado->ultimo_estado.has_value());
    EXPECT_TRUE(estado->enlaces.empty());
}

TEST(EstadoDatos, LasCopiasNoCompartenNadaConElEstado) {
    {
        auto estado = bloquear_estado_datos();
        estado->cache = CacheWeb{Json{{"a", 1}}, Json{{"online", true}}, Json::array({1, 2}), 42};
    }
    auto copia = clonar_cache_web();
    ASSERT_TRUE(copia);
    copia->launcher["a"] = 2;
    copia->novedades.push_back(3);
    const auto otra = clonar_cache_web();
    EXPECT_EQ(otra->launcher, (Json{{"a", 1}}));
    EXPECT_EQ(otra->novedades, Json::array({1, 2}));
    EXPECT_EQ(otra->t, 42);
}

TEST(EstadoDatos, UnFalloConElCerrojoTomadoNoLoDejaInservible) {
    try {
        auto estado = bloquear_estado_datos();
        estado->conexion = "otra.example:30120";
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(clonar_conexion(), "otra.example:30120");
}

}  // namespace
}  // namespace tkvl

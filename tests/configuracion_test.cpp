#include "nucleo/configuracion.hpp"

#include "nucleo/comun.hpp"
#include "nucleo/identidad.hpp"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace tkvl {
namespace {

TEST(Identidad, ValoresFijos) {
    EXPECT_EQ(identidad::producto, "Toravel Kelvane Launcher");
    EXPECT_EQ(identidad::version, "2.0.1");
    EXPECT_EQ(identidad::identificador, "es.vexo.toravelkelvane.launcher");
    EXPECT_EQ(identidad::descripcion, "Launcher de Toravel Kelvane");
    EXPECT_EQ(identidad::paquete, "toravel-kelvane-launcher");
}

std::set<std::string> conjunto(std::initializer_list<std::span<const std::string_view>> listas) {
    std::set<std::string> salida;
    for (const auto lista : listas) salida.insert(lista.begin(), lista.end());
    return salida;
}

TEST(Catalogo, UnPermisoDePasoYUnoDeBloqueoPorComando) {
    const auto catalogo = catalogo_permisos();
    std::set<std::string> nombres, permitidos, negados, del_shell;
    for (const auto& permiso : catalogo) {
        nombres.insert(permiso.nombre);
        auto& destino = permiso.nombre.starts_with("shell:allow-") ? del_shell
                        : permiso.nombre.starts_with("allow-")     ? permitidos
                                                                   : negados;
        destino.insert(permiso.permite.begin(), permiso.permite.end());
        destino.insert(permiso.niega.begin(), permiso.niega.end());
    }
    for (const char* nombre : {"allow-abrir", "deny-abrir", "allow-cuenta-entrar", "deny-cuenta-entrar",
                               "allow-cuenta-refrescar", "allow-fivem-carpeta", "deny-fivem-mods", "allow-reporte",
                               "deny-ventana", "shell:allow-dejar-de-escuchar"})
        EXPECT_TRUE(nombres.count(nombre)) << nombre;
    for (const auto& permiso : catalogo) {
        if (permiso.nombre == "allow-cuenta-salir") { EXPECT_EQ(permiso.permite, std::vector<std::string>{"cuenta_salir"}); }
        if (permiso.nombre == "deny-cuenta-salir") { EXPECT_EQ(permiso.niega, std::vector<std::string>{"cuenta_salir"}); }
    }
    EXPECT_EQ(permitidos, conjunto({comandos_pagina}));
    EXPECT_EQ(negados, conjunto({comandos_pagina}));
    EXPECT_EQ(del_shell, conjunto({operaciones_shell}));
}

// capabilities/principal.json grants every command and every operation of the shell.
TEST(Capacidad, PrincipalConcedeCadaComandoYCadaOperacionDelShell) {
    const auto resolucion = capacidad_principal();
    ASSERT_TRUE(resolucion) << resolucion.fallo();
    const auto& capacidad = *resolucion;
    std::set<std::string> concedidas;
    for (const auto& entrada : capacidad.entradas()) {
        EXPECT_EQ(entrada.ventana, "principal");
        concedidas.insert(entrada.operacion);
    }
    EXPECT_EQ(concedidas, conjunto({comandos_pagina, operaciones_shell}));
    for (auto comando : comandos_pagina) EXPECT_TRUE(capacidad.permite("principal", "tkvl://localhost", comando));
    for (auto operacion : operaciones_shell) EXPECT_TRUE(capacidad.permite("principal", "tkvl://localhost", operacion));

    const struct {
        const char* nombre;
        const char* ventana;
        const char* origen;
        const char* operacion;
    } rechazos[] = {
        {"otra ventana", "otra", "tkvl://localhost", "datos"},
        {"origen remoto", "principal", "https://toravelkelvane.es", "datos"},
        {"origen parecido", "principal", "tkvl://localhost.evil", "datos"},
        {"cerrar ventana del shell", "principal", "tkvl://localhost", "cerrar"},
        {"mayúsculas", "principal", "tkvl://localhost", "Datos"},
        {"con espacio", "principal", "tkvl://localhost", "datos "},
    };
    for (const auto& caso : rechazos)
        EXPECT_FALSE(capacidad.permite(caso.ventana, caso.origen, caso.operacion)) << caso.nombre;
}

TEST(Capacidad, UnBloqueoGanaYUnPermisoDesconocidoFalla) {
    const Json con_bloqueo = {{"ventanas", {"principal"}}, {"local", true},
                              {"permisos", {"allow-datos", "allow-abrir", "deny-abrir"}}};
    const auto resolucion = resolver_capacidad(con_bloqueo);
    ASSERT_TRUE(resolucion);
    EXPECT_TRUE(resolucion->permite("principal", "tkvl://localhost", "datos"));
    EXPECT_FALSE(resolucion->permite("principal", "tkvl://localhost", "abrir"));

    EXPECT_FALSE(resolver_capacidad({{"ventanas", {"principal"}}, {"local", true}, {"permisos", {"allow-todo"}}}));
    EXPECT_FALSE(resolver_capacidad({{"ventanas", {"principal"}}, {"permisos", {"allow-datos"}}}));
    EXPECT_FALSE(resolver_capacidad(Json::array()));
    // A malformed document is an error value, never an exception.
    for (const Json& local : {Json("sí"), Json(1), Json(nullptr)})
        EXPECT_FALSE(resolver_capacidad({{"ventanas", {"principal"}}, {"local", local}, {"permisos", {"allow-datos"}}}))
            << local.dump();
}

TEST(Politica, SeisDirectivas) {
    EXPECT_EQ(politica_contenido(),
              "connect-src tkvl://localhost; default-src 'none'; font-src 'self'; "
              "img-src 'self' data: https://toravelkelvane.es https://cdn.discordapp.com http://127.0.0.1:3090; "
              "script-src 'self'; style-src 'self' 'unsafe-inline'");
}

}  // namespace
}  // namespace tkvl

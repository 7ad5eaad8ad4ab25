#include "nucleo/configuracion.hpp"

#include "base/incrustado.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/aplicacion.hpp"

#include <algorithm>

namespace tkvl {
namespace {

std::string con_guiones(std::string_view nombre) {
    std::string salida(nombre);
    std::replace(salida.begin(), salida.end(), '_', '-');
    return salida;
}

const Permiso* buscar_permiso(const std::vector<Permiso>& catalogo, std::string_view nombre) {
    for (const auto& permiso : catalogo)
        if (permiso.nombre == nombre) return &permiso;
    return nullptr;
}

}  // namespace

std::vector<Permiso> catalogo_permisos() {
    std::vector<Permiso> catalogo;
    for (auto comando : comandos_pagina) {
        catalogo.push_back({"allow-" + con_guiones(comando), {std::string(comando)}, {}});
        catalogo.push_back({"deny-" + con_guiones(comando), {}, {std::string(comando)}});
    }
    for (auto operacion : operaciones_shell)
        catalogo.push_back({"shell:allow-" + con_guiones(operacion), {std::string(operacion)}, {}});
    return catalogo;
}

bool CapacidadResuelta::permite(std::string_view ventana, std::string_view origen, std::string_view operacion) const {
    if (origen != plataforma::origen_pagina) return false;
    return std::any_of(entradas_.begin(), entradas_.end(), [&](const EntradaPermitida& entrada) {
        return entrada.ventana == ventana && entrada.operacion == operacion;
    });
}

Resultado<CapacidadResuelta> resolver_capacidad(const Json& documento) {
    if (!documento.is_object()) return Fallo{"la capacidad no es un objeto"};
    const auto ventanas = documento.value("ventanas", Json::array());
    const auto permisos = documento.value("permisos", Json::array());
    if (!ventanas.is_array() || !permisos.is_array()) return Fallo{"la capacidad está mal formada"};
    // Remote pages are never granted anything.
    const auto local = documento.find("local");
    if (local == documento.end() || *local != true) return Fallo{"la capacidad no es para la página propia"};

    const auto catalogo = catalogo_permisos();
    std::vector<std::string> permitidas, negadas;
    for (const auto& nombre : permisos) {
        if (!nombre.is_string()) return Fallo{"permiso mal formado"};
        const Permiso* permiso = buscar_permiso(catalogo, nombre.get<std::string>());
        if (!permiso) return Fallo{"permiso desconocido: " + nombre.get<std::string>()};
        permitidas.insert(permitidas.end(), permiso->permite.begin(), permiso->permite.end());
        negadas.insert(negadas.end(), permiso->niega.begin(), permiso->niega.end());
    }

    std::vector<EntradaPermitida> entradas;
    for (const auto& ventana : ventanas) {
        if (!ventana.is_string()) return Fallo{"ventana mal formada"};
        for (const auto& operacion : permitidas) {
            // A deny wins over any allow of the same operation.
            if (std::find(negadas.begin(), negadas.end(), operacion) != negadas.end()) continue;
            const bool repetida = std::any_of(entradas.begin(), entradas.end(), [&](const EntradaPermitida& e) {
                return e.ventana == ventana.get<std::string>() && e.operacion == operacion;
            });
            if (!repetida) entradas.push_back({ventana.get<std::string>(), operacion});
        }
    }
    return CapacidadResuelta(std::move(entradas));
}

Resultado<CapacidadResuelta> capacidad_principal() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "capabilities/principal.json");
    const auto documento = leer_json(archivo ? archivo->datos : std::string_view());
    if (!documento) return Fallo{"capabilities/principal.json no se puede leer"};
    return resolver_capacidad(*documento);
}

std::string politica_contenido() {
    // The web site's origin is the embedded default API base.
    const std::string web = config_texto("api").value_or("");
    return "connect-src " + std::string(plataforma::origen_pagina) +
           "; default-src 'none'; font-src 'self'; img-src 'self' data: " + web +
           " https://cdn.discordapp.com http://127.0.0.1:3090; script-src 'self'; style-src 'self' 'unsafe-inline'";
}

}  // namespace tkvl

// The shell's configuration: content security policy, permission catalogue and the
// resolution of a capability into the list of what one window's page may call.
#pragma once

#include "base/json.hpp"
#include "base/resultado.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

// The commands of the page, sorted: every other list of them is checked against this one.
inline constexpr auto comandos_pagina = std::to_array<std::string_view>({
    "abrir",         "actualizar",    "ajustes",   "conectar",      "cuenta_entrar",
    "cuenta_refrescar", "cuenta_salir", "datos",   "fivem_carpeta", "fivem_limpiar",
    "fivem_mods",    "reporte",       "ventana"});

// The shell's own operations the page can be granted.
inline constexpr auto operaciones_shell = std::to_array<std::string_view>({"escuchar", "dejar_de_escuchar", "arrastrar"});

struct Permiso {
    std::string nombre;
    std::vector<std::string> permite;
    std::vector<std::string> niega;
};

// An allow and a deny permission per command, plus the shell's allow permissions.
std::vector<Permiso> catalogo_permisos();

struct EntradaPermitida {
    std::string ventana;
    std::string operacion;
};

class CapacidadResuelta {
public:
    explicit CapacidadResuelta(std::vector<EntradaPermitida> entradas) : entradas_(std::move(entradas)) {}
    const std::vector<EntradaPermitida>& entradas() const { return entradas_; }
    // Only the embedded page (origin tkvl://localhost) of a listed window is granted anything.
    bool permite(std::string_view ventana, std::string_view origen, std::string_view operacion) const;

private:
    std::vector<EntradaPermitida> entradas_;
};

Resultado<CapacidadResuelta> resolver_capacidad(const Json& documento);
// capabilities/principal.json as compiled into the program.
Resultado<CapacidadResuelta> capacidad_principal();

// The content security policy of the page, six directives.
std::string politica_contenido();

}  // namespace tkvl

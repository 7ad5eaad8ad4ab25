// The registry as the core uses it: keys under three roots, text and DWORD values.
#pragma once

#include "base/resultado.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl::plataforma {

enum class RaizRegistro { usuario, maquina, clases };  // HKCU, HKLM, HKCR

// An open key. Each write reaches the store at once; nothing stays open on the store.
class ClaveRegistro {
public:
    virtual ~ClaveRegistro() = default;
    // SZ, EXPAND_SZ or MULTI_SZ; none for a missing value or another type.
    virtual std::optional<std::string> leer_texto(std::string_view nombre) const = 0;
    virtual std::optional<std::uint32_t> leer_dword(std::string_view nombre) const = 0;
    virtual Hecho escribir_texto(std::string_view nombre, std::string_view valor) = 0;
    // Whether the value was there: a missing one is nothing to remove, not a failure.
    virtual Resultado<bool> borrar_valor(std::string_view nombre) = 0;
};

// Opens a key; with `crear`, creates it and its parents when missing. A missing key is
// a failure.
Resultado<std::unique_ptr<ClaveRegistro>> abrir_clave(RaizRegistro raiz, std::string_view ruta, bool crear);

// Removes a key with all its subkeys and values; whether the key was there.
Resultado<bool> borrar_arbol(RaizRegistro raiz, std::string_view ruta);

}  // namespace tkvl::plataforma

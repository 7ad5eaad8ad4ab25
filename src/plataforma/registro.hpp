// The registry as the core uses it: keys under three roots, text and DWORD values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl::plataforma {

enum class RaizRegistro { usuario, maquina, clases };  // HKCU, HKLM, HKCR

enum class FalloRegistro { ninguno, no_encontrado, otro };

struct ResultadoRegistro {
    FalloRegistro fallo = FalloRegistro::ninguno;
    std::string descripcion;
    explicit operator bool() const { return fallo == FalloRegistro::ninguno; }
};

// An open key. Each write reaches the store at once; nothing stays open on the store.
class ClaveRegistro {
public:
    virtual ~ClaveRegistro() = default;
    // SZ, EXPAND_SZ or MULTI_SZ; none for a missing value or another type.
    virtual std::optional<std::string> leer_texto(std::string_view nombre) const = 0;
    virtual std::optional<std::uint32_t> leer_dword(std::string_view nombre) const = 0;
    virtual ResultadoRegistro escribir_texto(std::string_view nombre, std::string_view valor) = 0;
    virtual ResultadoRegistro borrar_valor(std::string_view nombre) = 0;
};

// Opens a key; with `crear`, creates it and its parents when missing. On failure, the
// description of the error.
struct AperturaRegistro {
    std::unique_ptr<ClaveRegistro> clave;
    std::string error;
};
AperturaRegistro abrir_clave(RaizRegistro raiz, std::string_view ruta, bool crear);

// Removes a key with all its subkeys and values.
ResultadoRegistro borrar_arbol(RaizRegistro raiz, std::string_view ruta);

}  // namespace tkvl::plataforma

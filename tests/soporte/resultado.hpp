// A result's value or failure text in a shape the test macros compare and print.
#pragma once

#include "base/resultado.hpp"

#include <optional>
#include <string>

namespace tkvl::prueba {

// None when it succeeded.
template <class T>
std::optional<std::string> fallo_de(const Resultado<T>& resultado) {
    if (resultado) return std::nullopt;
    return resultado.fallo();
}

// None when it failed.
template <class T>
std::optional<T> valor_de(const Resultado<T>& resultado) {
    if (!resultado) return std::nullopt;
    return *resultado;
}

}  // namespace tkvl::prueba

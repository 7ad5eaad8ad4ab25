// A value or the reason there is none: the one shape of a failure that callers must look
// at. The reason is text for the log or for the player, never a code to branch on.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tkvl {

struct Fallo {
    std::string texto;
};

template <class T = void>
class [[nodiscard]] Resultado {
public:
    Resultado(T valor) : contenido_(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Fallo fallo) : contenido_(std::in_place_index<1>, std::move(fallo)) {}

    bool ok() const noexcept { return contenido_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& operator*() & { return std::get<0>(contenido_); }
    const T& operator*() const& { return std::get<0>(contenido_); }
    T&& operator*() && { return std::get<0>(std::move(contenido_)); }
    T* operator->() { return &std::get<0>(contenido_); }
    const T* operator->() const { return &std::get<0>(contenido_); }

    // Only on a failure.
    const std::string& fallo() const { return std::get<1>(contenido_).texto; }

private:
    std::variant<T, Fallo> contenido_;
};

// Done, or why not.
template <>
class [[nodiscard]] Resultado<void> {
public:
    Resultado() = default;
    Resultado(Fallo fallo) : fallo_(std::move(fallo.texto)), fallido_(true) {}

    bool ok() const noexcept { return !fallido_; }
    explicit operator bool() const noexcept { return ok(); }
    const std::string& fallo() const { return fallo_; }

private:
    std::string fallo_;
    bool fallido_ = false;
};

using Hecho = Resultado<void>;

}  // namespace tkvl

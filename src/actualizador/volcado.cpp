#include "actualizador/volcado.hpp"

namespace tkvl {
namespace {

constexpr std::size_t tamano_bloque = 512u << 10;
constexpr std::size_t bloques_en_espera = 4;

}  // namespace

VolcadoParalelo::VolcadoParalelo(plataforma::ArchivoEscritura& archivo, Sha512& suma)
    : archivo_(archivo), suma_(suma), hilo_([this] { trabajar(); }) {
    bloque_.reserve(tamano_bloque);
}

// A failure here was given to whoever called terminar(), or nobody asks for it.
VolcadoParalelo::~VolcadoParalelo() { (void)terminar(); }

void VolcadoParalelo::entregar_bloque(std::unique_lock<std::mutex>& bloqueo) {
    aviso_.wait(bloqueo, [&] { return cola_.size() < bloques_en_espera || fallo_; });
    cola_.push_back(std::move(bloque_));
    bloque_ = std::string();
    bloque_.reserve(tamano_bloque);
    aviso_.notify_all();
}

bool VolcadoParalelo::anadir(std::string_view datos) {
    std::unique_lock bloqueo(cerrojo_);
    if (fallo_) return false;
    bloque_.append(datos);
    if (bloque_.size() >= tamano_bloque) entregar_bloque(bloqueo);
    return !fallo_;
}

Hecho VolcadoParalelo::terminar() {
    {
        std::unique_lock bloqueo(cerrojo_);
        if (!cerrado_) {
            if (!bloque_.empty() && !fallo_) entregar_bloque(bloqueo);
            cerrado_ = true;
            aviso_.notify_all();
        }
    }
    if (hilo_.joinable()) hilo_.join();
    std::lock_guard bloqueo(cerrojo_);
    if (fallo_) return Fallo{*fallo_};
    return {};
}

void VolcadoParalelo::trabajar() {
    while (true) {
        std::string bloque;
        {
            std::unique_lock bloqueo(cerrojo_);
            aviso_.wait(bloqueo, [&] { return !cola_.empty() || cerrado_; });
            if (cola_.empty()) return;
            bloque = std::move(cola_.front());
            cola_.pop_front();
            aviso_.notify_all();
        }
        suma_.anadir(std::string_view(bloque));
        if (const auto escrito = archivo_.escribir(bloque); !escrito) {
            std::lock_guard bloqueo(cerrojo_);
            fallo_ = escrito.fallo();
            cola_.clear();
            aviso_.notify_all();
            return;
        }
    }
}

}  // namespace tkvl

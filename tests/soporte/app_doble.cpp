#include "soporte/app_doble.hpp"

#include "nucleo/comun.hpp"

namespace tkvl::prueba {

std::optional<bool> VentanaDoble::visible() {
    std::lock_guard bloqueo(cerrojo_);
    return visible_;
}

std::optional<bool> VentanaDoble::maximizada() {
    std::lock_guard bloqueo(cerrojo_);
    return maximizada_;
}

std::vector<std::string> VentanaDoble::operaciones() const {
    std::lock_guard bloqueo(cerrojo_);
    return operaciones_;
}

void VentanaDoble::fijar_maximizada(bool valor) {
    std::lock_guard bloqueo(cerrojo_);
    maximizada_ = valor;
}

void VentanaDoble::fijar_visible(bool valor) {
    std::lock_guard bloqueo(cerrojo_);
    visible_ = valor;
}

std::shared_ptr<plataforma::Ventana> AppDoble::ventana(std::string_view etiqueta) { return ventana_doble(etiqueta); }

std::shared_ptr<VentanaDoble> AppDoble::ventana_doble(std::string_view etiqueta) {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second;
}

Hecho AppDoble::crear_ventana(plataforma::ParametrosVentana parametros, plataforma::ManejadoresVentana manejadores) {
    std::lock_guard bloqueo(cerrojo_);
    if (!fallo_ventana_.empty()) return Fallo{fallo_ventana_};
    auto ventana = std::make_shared<VentanaDoble>();
    ventana->fijar_visible(parametros.visible);
    ventanas_[parametros.etiqueta] = ventana;
    manejadores_[parametros.etiqueta] = std::move(manejadores);
    parametros_[parametros.etiqueta] = std::move(parametros);
    return {};
}

bool AppDoble::hay_bandeja(std::string_view id) {
    std::lock_guard bloqueo(cerrojo_);
    return bandejas_.find(id) != bandejas_.end();
}

Hecho AppDoble::crear_bandeja(plataforma::ParametrosBandeja parametros) {
    std::lock_guard bloqueo(cerrojo_);
    if (!fallo_bandeja_.empty()) return Fallo{fallo_bandeja_};
    bandejas_[parametros.id] = std::move(parametros);
    return {};
}

bool AppDoble::cambiar_tooltip_bandeja(std::string_view id, std::string texto) {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = bandejas_.find(id);
    if (it == bandejas_.end()) return false;
    it->second.tooltip = std::move(texto);
    ++cambios_bandeja_;
    return true;
}

bool AppDoble::cambiar_menu_bandeja(std::string_view id, plataforma::Menu menu) {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = bandejas_.find(id);
    if (it == bandejas_.end()) return false;
    it->second.menu = std::move(menu);
    ++cambios_bandeja_;
    return true;
}

bool AppDoble::emitir(std::string_view etiqueta, std::string_view evento, std::string json) {
    std::lock_guard bloqueo(cerrojo_);
    eventos_.push_back({std::string(etiqueta), std::string(evento), std::move(json)});
    return true;
}

Hecho AppDoble::notificar(std::string titulo, std::string cuerpo, std::function<void()> al_activar) {
    std::lock_guard bloqueo(cerrojo_);
    if (!fallo_notificacion_.empty()) return Fallo{fallo_notificacion_};
    notificaciones_.push_back({std::move(titulo), std::move(cuerpo), std::move(al_activar)});
    return {};
}

void AppDoble::en_hilo_principal(std::function<void()> trabajo) {
    {
        std::lock_guard bloqueo(cerrojo_);
        ++trabajos_;
    }
    trabajo();
}

void AppDoble::salir(int codigo) {
    std::lock_guard bloqueo(cerrojo_);
    salida_ = codigo;
}

void AppDoble::reiniciar() {
    std::lock_guard bloqueo(cerrojo_);
    ventanas_.clear();
    parametros_.clear();
    manejadores_.clear();
    bandejas_.clear();
    eventos_.clear();
    notificaciones_.clear();
    salida_.reset();
    trabajos_ = 0;
    cambios_bandeja_ = 0;
    fallo_bandeja_.clear();
    fallo_ventana_.clear();
    fallo_notificacion_.clear();
}

std::vector<EventoEmitido> AppDoble::eventos() const {
    std::lock_guard bloqueo(cerrojo_);
    return eventos_;
}

std::vector<Notificacion> AppDoble::notificaciones() const {
    std::lock_guard bloqueo(cerrojo_);
    return notificaciones_;
}

std::optional<plataforma::ParametrosBandeja> AppDoble::bandeja(std::string_view id) const {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = bandejas_.find(id);
    if (it == bandejas_.end()) return std::nullopt;
    return it->second;
}

std::optional<plataforma::ParametrosVentana> AppDoble::parametros_ventana(std::string_view etiqueta) const {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = parametros_.find(etiqueta);
    if (it == parametros_.end()) return std::nullopt;
    return it->second;
}

std::optional<plataforma::ManejadoresVentana> AppDoble::manejadores(std::string_view etiqueta) const {
    std::lock_guard bloqueo(cerrojo_);
    const auto it = manejadores_.find(etiqueta);
    if (it == manejadores_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> AppDoble::codigo_salida() const {
    std::lock_guard bloqueo(cerrojo_);
    return salida_;
}

void AppDoble::fallar_bandeja(std::string motivo) {
    std::lock_guard bloqueo(cerrojo_);
    fallo_bandeja_ = std::move(motivo);
}

void AppDoble::fallar_ventana(std::string motivo) {
    std::lock_guard bloqueo(cerrojo_);
    fallo_ventana_ = std::move(motivo);
}

void AppDoble::fallar_notificaciones(std::string motivo) {
    std::lock_guard bloqueo(cerrojo_);
    fallo_notificacion_ = std::move(motivo);
}

int AppDoble::trabajos_principal() const {
    std::lock_guard bloqueo(cerrojo_);
    return trabajos_;
}

int AppDoble::cambios_bandeja() const {
    std::lock_guard bloqueo(cerrojo_);
    return cambios_bandeja_;
}

std::shared_ptr<AppDoble> app_doble_compartida() {
    static const std::shared_ptr<AppDoble> doble = [] {
        auto nuevo = std::make_shared<AppDoble>();
        fijar_app(nuevo);
        return nuevo;
    }();
    return doble;
}

AppDoble& app_doble() { return *app_doble_compartida(); }

}  // namespace tkvl::prueba

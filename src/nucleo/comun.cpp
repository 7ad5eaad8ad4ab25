#include "nucleo/comun.hpp"

#include "base/incrustado.hpp"
#include "nucleo/identidad.hpp"
#include "nucleo/ventana.hpp"
#include "plataforma/sistema.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tkvl {
namespace {

// A cell written at most once and read without a lock afterwards.
template <class T>
class CeldaUnica {
public:
    void fijar(T valor) {
        std::call_once(una_vez_, [&] {
            valor_ = std::move(valor);
            listo_.store(true, std::memory_order_release);
        });
    }
    const T* leer() const { return listo_.load(std::memory_order_acquire) ? &valor_ : nullptr; }

private:
    std::once_flag una_vez_;
    std::atomic<bool> listo_{false};
    T valor_{};
};

CeldaUnica<std::shared_ptr<plataforma::Aplicacion>> celda_app;
CeldaUnica<std::string> celda_version;
CeldaUnica<std::string> celda_base;
std::atomic<bool> bandera_saliendo{false};

constexpr std::uint64_t unidades_1970 = 116'444'736'000'000'000ULL;
constexpr std::uintmax_t limite_log = 524'288;

}  // namespace

void fijar_app(std::shared_ptr<plataforma::Aplicacion> app) { celda_app.fijar(std::move(app)); }

bool hay_app() { return celda_app.leer() != nullptr; }

plataforma::Aplicacion& app() {
    const auto* celda = celda_app.leer();
    if (!celda || !*celda) {
        std::fputs("la app aún no ha arrancado\n", stderr);
        std::abort();
    }
    return **celda;
}

void fijar_version(std::string texto) { celda_version.fijar(std::move(texto)); }

const std::string& version() {
    static const std::string sin_version = "0.0.0";
    const auto* celda = celda_version.leer();
    return celda ? *celda : sin_version;
}

void fijar_base_api(std::string base) { celda_base.fijar(std::move(base)); }

const std::string& base_api() {
    static const std::string vacia;
    const auto* celda = celda_base.leer();
    return celda ? *celda : vacia;
}

const ClienteHttp& cliente_http() {
    static const ClienteHttp cliente = [] {
        auto propio = ClienteHttp::crear("ToravelKelvane-Launcher/" + version(), std::chrono::seconds(15));
        return propio ? *propio : ClienteHttp::por_defecto();
    }();
    return cliente;
}

bool saliendo() { return bandera_saliendo.load(); }

void emitir_a_principal(std::string_view evento, Json payload) {
    if (!hay_app() || !plataforma::nombre_evento_valido(evento)) return;
    app().emitir(etiqueta_principal, evento, json_compacto(payload));
}

void escribir_log(std::string_view mensaje) {
    const auto carpeta = carpeta_datos();
    const auto ruta = carpeta / "launcher.log";
    plataforma::apartar_si_mayor(ruta, carpeta / "launcher.log.1", limite_log);
    std::error_code error;
    std::filesystem::create_directories(carpeta, error);
    std::string linea = std::to_string(ahora_ms());
    linea += " v";
    linea += version();
    linea += ' ';
    linea += mensaje;
    linea += '\n';
    // A log line that cannot be written has nowhere else to go.
    (void)plataforma::anadir_a_archivo(ruta, linea);
}

std::filesystem::path carpeta_datos() {
    const auto base = plataforma::carpeta_appdata();
    return base ? *base / "Toravel Kelvane" : std::filesystem::path("Toravel Kelvane");
}

std::filesystem::path carpeta_local() { return plataforma::carpeta_localappdata().value_or(std::filesystem::path()); }

std::uint64_t ms_desde_1601(std::uint64_t unidades) {
    if (unidades < unidades_1970) return 0;
    const std::uint64_t desde_1970 = unidades - unidades_1970;
    return desde_1970 / 10'000'000ULL * 1000ULL + desde_1970 % 10'000'000ULL / 10'000ULL;
}

std::uint64_t ahora_ms() { return ms_desde_1601(plataforma::reloj_unidades_1601()); }

bool es_verdadero(const Json& valor) {
    switch (valor.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return valor.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            const double numero = valor.get<double>();
            return !(numero == 0.0 || std::isnan(numero));
        }
        case Json::value_t::string: return !valor.get_ref<const std::string&>().empty();
        default: return true;
    }
}

void salir_app() {
    bandera_saliendo.exchange(true);
    app().salir(0);
}

std::filesystem::path ruta_ejecutable() { return plataforma::ruta_ejecutable(); }

Hecho abrir_con_sistema(std::string_view texto) { return plataforma::abrir_con_sistema(texto); }
Hecho abrir_carpeta_con_sistema(const std::filesystem::path& carpeta) {
    return plataforma::abrir_carpeta_con_sistema(carpeta);
}

bool instalado() {
    const auto ruta = ruta_ejecutable();
    if (!ruta.has_parent_path()) return false;
    std::error_code error;
    return std::filesystem::exists(ruta.parent_path() / "uninstall.exe", error);
}

std::string_view config_documento() {
    const auto archivo = incrustado::buscar(incrustado::recursos_nucleo(), "recursos/configuracion.json");
    return archivo ? archivo->datos : std::string_view();
}

std::optional<Json> config_integrada() { return leer_json(config_documento()); }

std::optional<std::string> config_texto(std::string_view clave) {
    const auto documento = config_integrada();
    if (!documento || !documento->is_object()) return std::nullopt;
    const auto it = documento->find(std::string(clave));
    if (it == documento->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace tkvl

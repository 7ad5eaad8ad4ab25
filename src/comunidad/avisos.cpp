#include "comunidad/avisos.hpp"

#include "compartido/notificacion.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tkvl {
namespace {

constexpr double cerca_ms = 900'000;

// Any JSON number as a double; every other value is NaN, so comparisons with it fail.
double numero(const Json& valor) {
    return valor.is_number() ? valor.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

bool es_texto_no_vacio(const Json& valor) { return valor.is_string() && !valor.get_ref<const std::string&>().empty(); }

// Kind and content: 5 and 5.0 are different values.
bool mismo_valor(const Json& a, const Json& b) { return a.is_number_float() == b.is_number_float() && a == b; }

// `ajuste_bool` on a copy of the settings: only the JSON value true counts.
bool activado(const Ajustes& ajustes, std::string_view clave) { return miembro(ajustes, clave) == true; }

const Json& eventos_de(const CacheWeb& registro) {
    static const Json ninguno = Json::array();
    const auto& eventos = miembro(registro.launcher, "eventos");
    return eventos.is_array() ? eventos : ninguno;
}

const Json& novedad_reciente(const CacheWeb& registro) {
    static const Json nada;
    const auto& lista = registro.novedades;
    return lista.is_array() && !lista.empty() ? lista.front() : nada;
}

void guardar_ajuste(const char* clave, const Json& valor) { guardar_ajustes(Json{{clave, valor}}); }

void registrar_primer_refresco(const CacheWeb& nuevo, const RelojAvisos& ahora) {
    if (const auto& fecha = miembro(novedad_reciente(nuevo), "fecha"); es_verdadero(fecha)) {
        if (!es_verdadero(miembro(leer_ajustes(), "novedadesVistas"))) guardar_ajuste("novedadesVistas", fecha);
    }
    auto& avisados = eventos_avisados();
    std::lock_guard bloqueo(avisados.cerrojo);
    for (const auto& evento : eventos_de(nuevo)) {
        // Already begun counts too: those are never announced in this run.
        if (numero(miembro(evento, "inicio")) - static_cast<double>(ahora()) < cerca_ms)
            avisados.claves.insert(clave_aviso(evento));
    }
}

void avisar_reapertura(const CacheWeb& anterior, const CacheWeb& nuevo, const Ajustes& ajustes) {
    const auto& antes = miembro(anterior.estado, "situacion");
    if (miembro(nuevo.estado, "situacion") == "en-linea" && es_texto_no_vacio(antes) && antes != "en-linea" &&
        activado(ajustes, "avisos"))
        avisar("La ciudad vuelve a estar abierta", "El servidor ya está en línea. ¡Puedes entrar!");
}

void avisar_staff(const CacheWeb& nuevo, const Ajustes& ajustes) {
    const auto& aviso = miembro(nuevo.launcher, "aviso");
    if (!es_texto_no_vacio(aviso) || miembro(ajustes, "avisoVisto") == aviso) return;
    if (activado(ajustes, "avisos")) avisar("Aviso del staff", aviso.get<std::string>());
    // Recorded even when not shown, so turning notices on later does not bring it back.
    guardar_ajuste("avisoVisto", aviso);
}

void avisar_novedades(const CacheWeb& anterior, const CacheWeb& nuevo, const Ajustes& ajustes) {
    const auto& reciente = novedad_reciente(nuevo);
    const auto& fecha = miembro(reciente, "fecha");
    if (!es_verdadero(fecha) || mismo_valor(fecha, miembro(novedad_reciente(anterior), "fecha")) ||
        !(numero(fecha) > numero(miembro(ajustes, "novedadesVistas"))))
        return;
    if (!activado(ajustes, "avisos")) return;
    const auto& titulo = miembro(reciente, "titulo");
    avisar("Novedades nuevas", titulo.is_string() ? titulo.get<std::string>() : "Hay novedades en el servidor");
}

void avisar_eventos(const CacheWeb& nuevo, const Ajustes& ajustes, const RelojAvisos& ahora) {
    auto& avisados = eventos_avisados();
    // Held for the whole loop, so overlapping refreshes never announce one event twice.
    std::lock_guard bloqueo(avisados.cerrojo);
    for (const auto& evento : eventos_de(nuevo)) {
        const double falta = numero(miembro(evento, "inicio")) - static_cast<double>(ahora());
        // The key only for events near enough: building it is the dear part of the loop.
        if (!(falta > 0 && falta < cerca_ms) || !avisados.claves.insert(clave_aviso(evento)).second) continue;
        const auto minutos = std::max<long long>(1, std::llround(falta / 60'000));
        const auto& titulo = miembro(evento, "titulo");
        if (activado(ajustes, "avisos"))
            avisar("Evento a punto de empezar", (titulo.is_string() ? titulo.get<std::string>() : std::string()) +
                                                    " empieza en " + std::to_string(minutos) + " min");
    }
}

}  // namespace

EventosAvisados& eventos_avisados() {
    static EventosAvisados avisados;
    return avisados;
}

std::string clave_aviso(const Json& evento) {
    const auto& titulo = miembro(evento, "titulo");
    return (titulo.is_string() ? titulo.get<std::string>() : json_compacto(titulo)) + ":" +
           json_compacto(miembro(evento, "inicio"));
}

void revisar_avisos(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo) {
    revisar_avisos(anterior, nuevo, [] { return static_cast<std::int64_t>(ahora_ms()); });
}

void revisar_avisos(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo, const RelojAvisos& ahora) {
    if (!anterior) {
        registrar_primer_refresco(nuevo, ahora);
        return;
    }
    // One reading of the settings for the whole refresh.
    const Ajustes ajustes = leer_ajustes();
    avisar_reapertura(*anterior, nuevo, ajustes);
    avisar_staff(nuevo, ajustes);
    avisar_novedades(*anterior, nuevo, ajustes);
    avisar_eventos(nuevo, ajustes, ahora);
}

}  // namespace tkvl

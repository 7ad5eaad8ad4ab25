// A per-user, file-backed stand-in for the registry: one JSON document, rewritten
// atomically on every change. Key paths and value names compare case-insensitively.
#include "plataforma/registro.hpp"

#include "base/json.hpp"
#include "base/texto.hpp"
#include "plataforma/archivo.hpp"
#include "plataforma/linux/sistema/xdg.hpp"
#include "plataforma/sistema.hpp"

#include <algorithm>
#include <mutex>

namespace tkvl::plataforma {
namespace {

// Held across a whole read, change and save, because leer_almacen and guardar_almacen take no lock
// themselves: of two overlapping writers, the later save would drop the other's change. It also
// keeps two threads off reemplazar_archivo's temporary file, whose name varies only by process id.
// It is not recursive, so code holding it must not call leer_valor.
std::mutex cerrojo_almacen;

// A few kilobytes in use; a file far larger is not a store this launcher wrote.
constexpr std::uint64_t limite_almacen = 4u << 20;

// TKVL_REGISTRO names the file itself, not a folder. Without it or a configuration folder, the
// path is relative to the current directory.
std::filesystem::path ruta_almacen() {
    if (auto ruta = variable_entorno("TKVL_REGISTRO"); ruta && !ruta->empty()) return *ruta;
    return carpeta_xdg_configuracion().value_or(".") / "toravel-kelvane" / "registro.json";
}

// These names are the top-level keys of the saved document; changing one would leave keys already
// stored under it unfound.
std::string nombre_raiz(RaizRegistro raiz) {
    switch (raiz) {
        case RaizRegistro::usuario: return "HKEY_CURRENT_USER";
        case RaizRegistro::maquina: return "HKEY_LOCAL_MACHINE";
        case RaizRegistro::clases: return "HKEY_CLASSES_ROOT";
    }
    return {};
}

std::string minusculas(std::string_view texto) {
    std::string salida(texto);
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(salida.begin(), salida.end(), salida.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return salida;
}

// "Software\\Foo\\" and "software\\foo" name the same key.
std::string normalizar_ruta(std::string_view ruta) {
    std::string salida = minusculas(ruta);
    // Slashes are turned before the trimming, so "/Software/Foo/" also ends as "software\\foo".
    // Repeated separators inside the path are kept.
    std::replace(salida.begin(), salida.end(), '/', '\\');
    while (!salida.empty() && salida.back() == '\\') salida.pop_back();
    while (!salida.empty() && salida.front() == '\\') salida.erase(salida.begin());
    return salida;
}

// The store: {"HKEY_CURRENT_USER": {"software\\...": {"valor": {"tipo": "REG_SZ", "dato": ...}}}}
// A document of another shape (edited by hand) would make the lookups below throw.
bool forma_valida(const Json& documento) {
    if (!documento.is_object()) return false;
    for (const auto& [raiz, claves] : documento.items()) {
        if (!claves.is_object()) return false;
        for (const auto& [ruta, valores] : claves.items()) {
            if (!valores.is_object()) return false;
            for (const auto& [nombre, valor] : valores.items()) {
                // find on a value that is not an object gives end(), so it may come before the
                // is_object test. A missing "tipo" passes because the readers default it; one of
                // another type would make value() throw. "dato" is left to the readers, which test
                // its type.
                const auto tipo = valor.find("tipo");
                if (!valor.is_object() || (tipo != valor.end() && !tipo->is_string())) return false;
            }
        }
    }
    return true;
}

Json leer_almacen(std::string& error) {
    // A store that cannot be read (missing, a pipe, far too large) is an empty one.
    const auto leido = leer_archivo_externo(ruta_almacen(), limite_almacen);
    if (!leido) return Json::object();
    auto documento = leer_json(como_texto(*leido));
    if (!documento || !forma_valida(*documento)) {
        // Writers stop on this text; without it they would save a nearly empty document over the
        // damaged file. leer_valor ignores it and simply finds no value.
        error = "el registro está dañado";
        return Json::object();
    }
    return *documento;
}

std::string guardar_almacen(const Json& documento) {
    const auto ruta = ruta_almacen();
    std::error_code error;
    // The error is not looked at: if the folder is still missing, reemplazar_archivo cannot create
    // its temporary file and that failure is reported.
    std::filesystem::create_directories(ruta.parent_path(), error);
    if (!reemplazar_archivo(ruta, imprimir_json(documento), true).ok()) return "no se puede escribir el registro";
    return {};
}

// Holds names, not data: each operation loads the store again, so it sees changes made through
// other handles. The path must arrive normalised, as abrir_clave passes it, because it is looked
// up as it stands.
class ClaveArchivo final : public ClaveRegistro {
public:
    ClaveArchivo(std::string raiz, std::string ruta) : raiz_(std::move(raiz)), ruta_(std::move(ruta)) {}

    std::optional<std::string> leer_texto(std::string_view nombre) const override {
        const auto valor = leer_valor(nombre);
        if (!valor) return std::nullopt;
        const auto tipo = valor->value("tipo", "");
        if (tipo == "REG_SZ" || tipo == "REG_EXPAND_SZ") {
            if (valor->contains("dato") && (*valor)["dato"].is_string()) return (*valor)["dato"].get<std::string>();
        } else if (tipo == "REG_MULTI_SZ" && valor->contains("dato") && (*valor)["dato"].is_array()) {
            // ["a", "b"] becomes "a\nb"; parts that are not strings are skipped, and an empty
            // array gives an empty text rather than none.
            std::string unido;
            for (const auto& parte : (*valor)["dato"])
                if (parte.is_string()) unido += (unido.empty() ? "" : "\n") + parte.get<std::string>();
            return unido;
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> leer_dword(std::string_view nombre) const override {
        const auto valor = leer_valor(nombre);
        // The parser marks non-negative whole numbers as unsigned, so 5 is accepted while -1 and
        // 5.0 give none.
        if (!valor || valor->value("tipo", "") != "REG_DWORD" || !valor->contains("dato") ||
            !(*valor)["dato"].is_number_unsigned())
            return std::nullopt;
        return (*valor)["dato"].get<std::uint32_t>();
    }

    Hecho escribir_texto(std::string_view nombre, std::string_view dato) override {
        std::lock_guard bloqueo(cerrojo_almacen);
        std::string error;
        Json almacen = leer_almacen(error);
        if (!error.empty()) return Fallo{error};
        // [] adds the root and the key when absent, so writing through a handle whose key was
        // removed brings the key back. The old value is replaced whole, type included.
        almacen[raiz_][ruta_][minusculas(nombre)] = Json{{"tipo", "REG_SZ"}, {"dato", std::string(dato)}};
        if (auto fallo = guardar_almacen(almacen); !fallo.empty()) return Fallo{fallo};
        return {};
    }

    Resultado<bool> borrar_valor(std::string_view nombre) override {
        std::lock_guard bloqueo(cerrojo_almacen);
        std::string error;
        Json almacen = leer_almacen(error);
        if (!error.empty()) return Fallo{error};
        auto raiz = almacen.find(raiz_);
        // Testing from root to value keeps [] from adding entries, and a missing value returns
        // before any save. Removing the last value leaves an empty key, which abrir_clave still
        // finds.
        if (raiz == almacen.end() || !raiz->contains(ruta_) || !(*raiz)[ruta_].contains(minusculas(nombre)))
            return false;
        (*raiz)[ruta_].erase(minusculas(nombre));
        if (auto fallo = guardar_almacen(almacen); !fallo.empty()) return Fallo{fallo};
        return true;
    }

private:
    std::optional<Json> leer_valor(std::string_view nombre) const {
        std::lock_guard bloqueo(cerrojo_almacen);
        std::string error;
        const Json almacen = leer_almacen(error);
        const auto raiz = almacen.find(raiz_);
        if (raiz == almacen.end() || !raiz->is_object()) return std::nullopt;
        const auto clave = raiz->find(ruta_);
        if (clave == raiz->end() || !clave->is_object()) return std::nullopt;
        const auto valor = clave->find(minusculas(nombre));
        if (valor == clave->end() || !valor->is_object()) return std::nullopt;
        return *valor;
    }

    std::string raiz_;
    std::string ruta_;
};

}  // namespace

Resultado<std::unique_ptr<ClaveRegistro>> abrir_clave(RaizRegistro raiz, std::string_view ruta, bool crear) {
    const std::string nombre = nombre_raiz(raiz);
    const std::string normal = normalizar_ruta(ruta);
    std::lock_guard bloqueo(cerrojo_almacen);
    std::string error;
    Json almacen = leer_almacen(error);
    if (!error.empty()) return Fallo{error};
    const bool existe = almacen.contains(nombre) && almacen[nombre].contains(normal);
    if (!existe) {
        if (!crear) return Fallo{"la clave no existe"};
        // Creating a key creates its parents, as the registry does.
        std::string parcial;
        std::size_t desde = 0;
        // For software\foo\bar the separators are at 8 and 12, so the passes add software,
        // software\foo and, once find gives npos, the whole path. Parents already there keep their
        // values.
        while (desde <= normal.size()) {
            const auto barra = normal.find('\\', desde);
            parcial = normal.substr(0, barra);
            if (!almacen[nombre].contains(parcial)) almacen[nombre][parcial] = Json::object();
            if (barra == std::string::npos) break;
            desde = barra + 1;
        }
        if (auto fallo = guardar_almacen(almacen); !fallo.empty()) return Fallo{fallo};
    }
    return std::unique_ptr<ClaveRegistro>(std::make_unique<ClaveArchivo>(nombre, normal));
}

Resultado<bool> borrar_arbol(RaizRegistro raiz, std::string_view ruta) {
    const std::string nombre = nombre_raiz(raiz);
    const std::string normal = normalizar_ruta(ruta);
    std::lock_guard bloqueo(cerrojo_almacen);
    std::string error;
    Json almacen = leer_almacen(error);
    if (!error.empty()) return Fallo{error};
    if (!almacen.contains(nombre) || !almacen[nombre].contains(normal)) return false;
    Json& claves = almacen[nombre];
    for (auto it = claves.begin(); it != claves.end();) {
        const std::string& clave = it.key();
        // Keys lie flat under the root, so subkeys are found by prefix. The added separator
        // matters: removing software\foo takes software\foo\bar but leaves software\foobar.
        if (clave == normal || clave.rfind(normal + "\\", 0) == 0) it = claves.erase(it);
        else ++it;
    }
    if (auto fallo = guardar_almacen(almacen); !fallo.empty()) return Fallo{fallo};
    return true;
}

}  // namespace tkvl::plataforma

#include "soporte/web_prueba.hpp"

#include "base/cripto.hpp"
#include "nucleo/comun.hpp"
#include "soporte/entorno.hpp"
#include "soporte/hostil.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace tkvl::prueba {
namespace {

// The four-iterator `equal` makes words of different length unequal instead of reading past the
// shorter one. The lambda takes unsigned char because `tolower` is undefined for negative values.
bool misma_palabra(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// "ahora", "ahora+90m", "ahora-2d", "ahora+1500" -> ms since 1970.
std::optional<std::int64_t> tiempo_relativo(std::string_view texto, std::int64_t ahora) {
    // None means "not a time", and the caller then leaves the text as it was: "ahora mismo" stops
    // at the sign check, "ahora+" and "ahora+d" at the check for digits.
    if (!texto.starts_with("ahora")) return std::nullopt;
    texto.remove_prefix(5);
    if (texto.empty()) return ahora;
    const char signo = texto.front();
    if (signo != '+' && signo != '-') return std::nullopt;
    texto.remove_prefix(1);
    // Without a suffix the amount is in milliseconds. "ahora-2d" arrives here as "2d": the d sets
    // the unit to 86,400,000 and is cut off, and "2" gives ahora - 172,800,000.
    std::int64_t unidad = 1;
    if (!texto.empty() && !std::isdigit(static_cast<unsigned char>(texto.back()))) {
        switch (texto.back()) {
            case 's': unidad = 1000; break;
            case 'm': unidad = 60'000; break;
            case 'h': unidad = 3'600'000; break;
            case 'd': unidad = 86'400'000; break;
            default: return std::nullopt;
        }
        texto.remove_suffix(1);
    }
    if (texto.empty() || !std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const std::int64_t cantidad = std::stoll(std::string(texto)) * unidad;
    return signo == '+' ? ahora + cantidad : ahora - cantidad;
}

// Changes the tree in place: a matching string becomes a number, and arrays and objects are walked
// to any depth. Object keys are not looked at, only values.
void resolver_tiempos(Json& valor, std::int64_t ahora) {
    if (valor.is_string()) {
        if (auto t = tiempo_relativo(valor.get_ref<const std::string&>(), ahora)) valor = *t;
    } else if (valor.is_structured()) {
        for (auto& hijo : valor) resolver_tiempos(hijo, ahora);
    }
}

// A plain file name: no folders, no "..".
bool nombre_simple(std::string_view nombre) {
    // The callers append the name to a folder, so it has to stay a single path component: "/" is
    // outside the allowed set, and refusing a leading dot rules out "." and "..". Dots further in
    // are fine, as in "a..b" or "latest.yml".
    if (nombre.empty() || nombre.front() == '.') return false;
    return std::all_of(nombre.begin(), nombre.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
}

// The comparison is case-sensitive and includes the dot, so "foto.JPG" falls through to the
// general binary type.
std::string tipo_de_archivo(const std::filesystem::path& ruta) {
    const auto extension = ruta.extension().string();
    if (extension == ".svg") return "image/svg+xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg") return "image/jpeg";
    if (extension == ".yml") return "text/yaml; charset=utf-8";
    if (extension == ".json") return "application/json; charset=utf-8";
    return "application/octet-stream";
}

// A file of the downloads folder, read from disk as it is sent; false when the name is
// not a plain file name or no such file exists.
bool servir_archivo(const std::filesystem::path& carpeta, const std::string& nombre, httplib::Response& respuesta) {
    const auto archivo = carpeta / nombre;
    std::error_code error;
    // The name is checked first, so the disk is not consulted for one that fails. The error_code
    // overloads turn a file that disappears meanwhile into false, not an exception.
    if (!nombre_simple(nombre) || !std::filesystem::is_regular_file(archivo, error)) return false;
    // Shared because httplib calls the provider after this function has returned, and keeps it in
    // a std::function, which needs a copyable callable; an ifstream alone is not copyable.
    auto entrada = std::make_shared<std::ifstream>(archivo, std::ios::binary);
    const auto tamano = std::filesystem::file_size(archivo, error);
    if (!*entrada || error) return false;
    respuesta.status = 200;
    respuesta.set_content_provider(static_cast<std::size_t>(tamano), tipo_de_archivo(archivo),
                                   [entrada](std::size_t desde, std::size_t cuanto, httplib::DataSink& destino) {
                                       // One call sends at most 1 MiB, and httplib calls again
                                       // with a higher offset until the announced size is reached:
                                       // a file of 2.5 MiB takes three calls, of 1, 1 and 0.5 MiB.
                                       std::vector<char> bloque(std::min<std::size_t>(cuanto, 1 << 20));
                                       entrada->seekg(static_cast<std::streamoff>(desde));
                                       entrada->read(bloque.data(), static_cast<std::streamsize>(bloque.size()));
                                       const auto leidos = static_cast<std::size_t>(entrada->gcount());
                                       // Reading nothing means that the file became shorter than
                                       // the announced size; false ends the transfer, where true
                                       // would have httplib ask for the same offset again.
                                       return leidos > 0 && destino.write(bloque.data(), leidos);
                                   });
    return true;
}

// Leaves the type at its default in RespuestaPrueba, which is JSON.
RespuestaPrueba json(int estado, const Json& cuerpo) { return RespuestaPrueba{estado, json_compacto(cuerpo)}; }

std::optional<std::string> portador(const httplib::Request& peticion) {
    const auto valor = peticion.get_header_value("Authorization");
    // "Bearer " has 7 characters, so a size of 7 is a header with an empty token and counts as
    // none. A missing header reads as an empty string and fails the first test.
    if (!valor.starts_with("Bearer ") || valor.size() == 7) return std::nullopt;
    return valor.substr(7);
}

}  // namespace

// When a header was sent more than once, the first one stored wins.
std::optional<std::string> PeticionRecibida::cabecera(std::string_view nombre) const {
    for (const auto& [clave, valor] : cabeceras)
        if (misma_palabra(clave, nombre)) return valor;
    return std::nullopt;
}

// The token follows from the code alone, so a test can work out the session it should receive.
// With an empty code it yields the common prefix, which the report route uses for its check.
std::string sesion_de_prueba(std::string_view codigo) { return "sesion-de-prueba-" + std::string(codigo); }

WebPrueba::WebPrueba(std::uint16_t puerto)
    : servidor_(std::make_unique<httplib::Server>()), inicio_ms_(static_cast<std::int64_t>(ahora_ms())) {
    // Hanging answers hold a thread each; leave room for many.
    servidor_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection: a client's idle keep-alive connection would otherwise occupy one
    // of the 32 threads.
    servidor_->set_keep_alive_max_count(1);
    const auto manejador = [this](const httplib::Request& p, httplib::Response& r) { atender(p, r); };
    servidor_->Get(".*", manejador);
    servidor_->Post(".*", manejador);
    servidor_->Put(".*", manejador);
    servidor_->Delete(".*", manejador);
    // The two bind calls report differently, one with a port number or -1 and the other with a
    // bool; both are brought to "a port, or -1".
    const int enlazado = puerto == 0 ? servidor_->bind_to_any_port("127.0.0.1")
                                     : (servidor_->bind_to_port("127.0.0.1", puerto) ? puerto : -1);
    // Thrown before `hilo_` starts: leaving the constructor with a joinable thread would terminate
    // the program.
    if (enlazado <= 0) throw std::runtime_error("no se puede escuchar en 127.0.0.1:" + std::to_string(puerto));
    puerto_ = static_cast<std::uint16_t>(enlazado);
    hilo_ = std::thread([this] { servidor_->listen_after_bind(); });
    // stop() before the loop runs would be lost and the destructor would wait forever.
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WebPrueba::~WebPrueba() {
    {
        // The flag changes under the lock so that a waiter cannot test it, find it false and then
        // miss the notification.
        std::lock_guard bloqueo(cerrojo_);
        parando_ = true;
    }
    aviso_.notify_all();
    // The order matters. Hanging handlers must have been woken first, since the join lasts until
    // the server's threads finish; the log is closed last, when no handler can still write to it.
    servidor_->stop();
    if (hilo_.joinable()) hilo_.join();
    if (registro_) std::fclose(registro_);
}

bool WebPrueba::registrar_en(const std::filesystem::path& archivo) {
    // The new file is opened before the old one is closed, so a failure leaves an earlier log in
    // use.
    std::FILE* nuevo = std::fopen(archivo.c_str(), "a");
    if (!nuevo) return false;
    std::lock_guard bloqueo(cerrojo_);
    if (registro_) std::fclose(registro_);
    registro_ = nuevo;
    return true;
}

void WebPrueba::servir_descargas(std::filesystem::path carpeta) {
    std::lock_guard bloqueo(cerrojo_);
    descargas_ = std::move(carpeta);
}

std::string WebPrueba::base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

void WebPrueba::responder(std::string ruta, int estado, const Json& cuerpo) {
    responder(std::move(ruta), json(estado, cuerpo));
}

void WebPrueba::responder_texto(std::string ruta, int estado, std::string cuerpo, std::string tipo) {
    responder(std::move(ruta), RespuestaPrueba{estado, std::move(cuerpo), std::move(tipo)});
}

// Replaces an earlier answer for the same path. The key is the path without its query, because
// `atender` looks it up by `peticion.path`.
void WebPrueba::responder(std::string ruta, RespuestaPrueba respuesta) {
    std::lock_guard bloqueo(cerrojo_);
    fijas_[std::move(ruta)] = std::move(respuesta);
}

// Kept apart from the fixed answers, so it also works on samples; `atender` adds it to the delay
// that a fixed answer carries itself.
void WebPrueba::retrasar(std::string ruta, std::chrono::milliseconds retraso) {
    std::lock_guard bloqueo(cerrojo_);
    retrasos_[std::move(ruta)] = retraso;
}

// Takes the place of a fixed answer for the path. A request that is already hanging is let go only
// when the site stops, not by a later `responder` or `reiniciar`.
void WebPrueba::colgar(std::string ruta) {
    RespuestaPrueba respuesta;
    respuesta.colgar = true;
    responder(std::move(ruta), std::move(respuesta));
}

void WebPrueba::admitir_control_hostil() {
    std::lock_guard bloqueo(cerrojo_);
    control_hostil_ = true;
}

void WebPrueba::colgar_todo(bool colgar) {
    std::lock_guard bloqueo(cerrojo_);
    colgar_todo_ = colgar;
}

void WebPrueba::guardar_cuerpos_en(std::filesystem::path carpeta) {
    std::lock_guard bloqueo(cerrojo_);
    cuerpos_ = std::move(carpeta);
}

// Returns a copy, since a reference would be read while server threads append to the vector.
std::vector<PeticionRecibida> WebPrueba::peticiones() const {
    std::lock_guard bloqueo(cerrojo_);
    return peticiones_;
}

std::vector<PeticionRecibida> WebPrueba::peticiones(std::string_view ruta) const {
    std::lock_guard bloqueo(cerrojo_);
    std::vector<PeticionRecibida> elegidas;
    for (const auto& peticion : peticiones_)
        if (peticion.ruta == ruta) elegidas.push_back(peticion);
    return elegidas;
}

// Counts from the start of the site or the last `reiniciar`, not from this call: with one request
// already recorded, waiting for 1 returns at once and waiting for the next one needs 2.
bool WebPrueba::esperar(std::string_view ruta, std::size_t cuantas, std::chrono::milliseconds limite) const {
    std::unique_lock bloqueo(cerrojo_);
    return aviso_.wait_for(bloqueo, limite, [&] {
        return static_cast<std::size_t>(std::count_if(peticiones_.begin(), peticiones_.end(),
                                                      [&](const auto& p) { return p.ruta == ruta; })) >= cuantas;
    });
}

// The action runs without `cerrojo_`, so it may call the site's own methods. The fixed answer has
// been copied by then: a `responder` made inside the action counts from the next request on.
void WebPrueba::al_pedir(std::string ruta, std::function<void()> accion) {
    std::lock_guard bloqueo(cerrojo_);
    acciones_[std::move(ruta)] = std::move(accion);
}

// The downloads folder, the request log, the folder for bodies and the hostile control stay as
// they were. As the requests are forgotten, the numbers in the names of saved bodies start at 1
// again.
void WebPrueba::reiniciar() {
    std::lock_guard bloqueo(cerrojo_);
    fijas_.clear();
    retrasos_.clear();
    acciones_.clear();
    peticiones_.clear();
    codigos_.clear();
    colgar_todo_ = false;
    cambios_.clear();
    siguiente_reporte_ = 1000;
}

std::filesystem::path WebPrueba::carpeta_muestras() { return std::filesystem::path(TKVL_DIR_PRUEBAS) / "soporte" / "datos"; }

void WebPrueba::cambiar_muestras_con(std::filesystem::path carpeta) {
    std::lock_guard bloqueo(cerrojo_);
    cambios_ = std::move(carpeta);
}

Json WebPrueba::muestra(std::string_view nombre) const {
    std::filesystem::path cambiada;
    {
        // Only the path is copied under the lock; reading and parsing the file happen outside it,
        // so other requests are not held up.
        std::lock_guard bloqueo(cerrojo_);
        if (!cambios_.empty()) cambiada = cambios_ / std::string(nombre);
    }
    std::error_code error;
    const bool cambia = !cambiada.empty() && std::filesystem::is_regular_file(cambiada, error);
    std::string texto = leer_archivo(cambia ? cambiada : carpeta_muestras() / std::string(nombre));
    const std::string marca = "{base}";
    // The search resumes where the replacement begins. That ends, because the base URL does not
    // itself contain the mark.
    for (auto pos = texto.find(marca); pos != std::string::npos; pos = texto.find(marca, pos))
        texto.replace(pos, marca.size(), base());
    auto valor = leer_json(texto);
    if (!valor) throw std::runtime_error("muestra no válida: " + std::string(nombre));
    // Counted from the start of the site, not from now, so that repeated requests give equal
    // times.
    resolver_tiempos(*valor, inicio_ms_);
    return *valor;
}

// True means that the site is stopping and the caller should give up; false means that the whole
// time passed. With a time of zero it just reports the flag.
bool WebPrueba::esperar_parada(std::chrono::milliseconds tiempo) {
    std::unique_lock bloqueo(cerrojo_);
    return aviso_.wait_for(bloqueo, tiempo, [&] { return parando_; });
}

void WebPrueba::esperar_parada() {
    std::unique_lock bloqueo(cerrojo_);
    aviso_.wait(bloqueo, [&] { return parando_; });
}

RespuestaPrueba WebPrueba::respuesta_de_muestra(const httplib::Request& peticion) {
    const std::string& ruta = peticion.path;
    const bool get = peticion.method == "GET";
    const bool post = peticion.method == "POST";
    if (get && ruta == "/api/launcher") return json(200, muestra("launcher.json"));
    if (get && ruta == "/api/estado") return json(200, muestra("estado.json"));
    if (get && ruta == "/api/novedades") return json(200, muestra("novedades.json"));
    if (get && ruta == "/api/launcher/yo") {
        if (!portador(peticion)) return json(401, Json{{"error", "no autorizado"}});
        return json(200, muestra("yo.json"));
    }
    if (post && ruta == "/api/launcher/salir") return json(200, Json{{"ok", true}});
    if (post && ruta == "/api/launcher/canjear") {
        const auto cuerpo = leer_json(peticion.body);
        // Null when the body is not JSON, is not an object or lacks the field; those cases, a
        // value that is not a string and an unknown code all end in the same 400.
        const Json* codigo = cuerpo && cuerpo->is_object() && cuerpo->contains("codigo") ? &(*cuerpo)["codigo"] : nullptr;
        // Held from the search to the erase, so that two simultaneous exchanges of one code cannot
        // both succeed.
        std::lock_guard bloqueo(cerrojo_);
        const auto emitido = codigo && codigo->is_string() ? codigos_.find(codigo->get<std::string>()) : codigos_.end();
        if (emitido == codigos_.end()) return json(400, Json{{"error", "código no válido"}});
        // Built before the erase, which invalidates the iterator it reads from.
        const std::string sesion = sesion_de_prueba(*emitido);
        codigos_.erase(emitido);
        return json(200, Json{{"sesion", sesion}});
    }
    if (post && ruta == "/api/launcher/reporte") {
        // Only sessions this site handed out are known.
        const auto sesion = portador(peticion);
        // Goes by the common prefix of the tokens; the rest of the token is not compared with the
        // codes issued.
        if (!sesion || !sesion->starts_with(sesion_de_prueba("")))
            return json(401, Json{{"ok", false}, {"error", "no autorizado"}});
        std::lock_guard bloqueo(cerrojo_);
        return json(200, Json{{"ok", true}, {"id", siguiente_reporte_++}});
    }
    if (get && ruta == "/auth/launcher") {
        // The sign-in page: straight back to the launcher's listener, as after Discord.
        const auto puerto = peticion.get_param_value("puerto");
        // The port is pasted into the redirect's address, so only one to five digits are let
        // through; anything else could change its host or path.
        if (puerto.empty() || puerto.size() > 5 ||
            !std::all_of(puerto.begin(), puerto.end(), [](unsigned char c) { return std::isdigit(c); }))
            return RespuestaPrueba{400, "puerto no válido", "text/plain; charset=utf-8"};
        RespuestaPrueba redireccion{302, {}, "text/plain; charset=utf-8"};
        // For a 302, `cuerpo` holds the target address, which `atender` passes to `set_redirect`.
        // The state is encoded so that a "&" inside it does not start another parameter; the code
        // is plain hexadecimal. `emitir_codigo` takes `cerrojo_` itself, so it must not be held
        // here.
        redireccion.cuerpo = "http://127.0.0.1:" + puerto + "/vuelta?estado=" +
                             httplib::detail::encode_query_param(peticion.get_param_value("estado")) +
                             "&codigo=" + emitir_codigo();
        return redireccion;
    }
    for (const std::string_view carpeta : {"/descargas/", "/fotos/"}) {
        if (!get || !ruta.starts_with(carpeta)) continue;
        const std::string nombre = ruta.substr(carpeta.size());
        // The substr drops both slashes: "/descargas/" has 11 characters, and 9 from position 1
        // give "descargas". With the leading slash the right side would be an absolute path and
        // replace the samples folder.
        const auto archivo = carpeta_muestras() / carpeta.substr(1, carpeta.size() - 2) / nombre;
        std::error_code error;
        // Leaving the loop leads to the common 404 below.
        if (!nombre_simple(nombre) || !std::filesystem::is_regular_file(archivo, error)) break;
        return RespuestaPrueba{200, leer_archivo(archivo), tipo_de_archivo(archivo)};
    }
    return json(404, Json{{"error", "no encontrado"}});
}

void WebPrueba::atender(const httplib::Request& peticion, httplib::Response& respuesta) {
    // Runs on the server's threads, several at a time. The path comes decoded and without the
    // query, so the raw query is cut from `target`.
    PeticionRecibida recibida{peticion.method, peticion.path, {}, {}, peticion.body};
    if (const auto interrogacion = peticion.target.find('?'); interrogacion != std::string::npos)
        recibida.consulta = peticion.target.substr(interrogacion + 1);
    for (const auto& [nombre, valor] : peticion.headers)
        // httplib adds these itself; they are not what the client sent.
        if (nombre != "REMOTE_ADDR" && nombre != "REMOTE_PORT" && nombre != "LOCAL_ADDR" && nombre != "LOCAL_PORT")
            recibida.cabeceras.emplace_back(nombre, valor);

    std::optional<RespuestaPrueba> fija;
    std::chrono::milliseconds retraso{0};
    bool colgar = false;
    bool control = false;
    std::filesystem::path descargas;
    std::function<void()> accion;
    {
        std::lock_guard bloqueo(cerrojo_);
        if (registro_) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            // Written under the lock so that lines follow the order of arrival, and flushed so
            // that another reader of the file sees each one at once.
            std::fprintf(registro_, "%s %s %lld\n", recibida.metodo.c_str(), recibida.ruta.c_str(),
                         static_cast<long long>(ms.count()));
            std::fflush(registro_);
        }
        if (cuerpos_ && !recibida.cuerpo.empty()) {
            // The number is taken before the request is stored, hence the +1. Requests without a
            // body count too, so the numbers of the saved files can have gaps.
            std::string nombre = std::to_string(peticiones_.size() + 1) + "-" + recibida.metodo + recibida.ruta;
            std::replace(nombre.begin(), nombre.end(), '/', '_');
            escribir_archivo(*cuerpos_ / nombre, recibida.cuerpo);
        }
        // `recibida` is moved from here, so the code below reads `peticion`. Everything the answer
        // needs from the shared state is copied in this one locked block, and later changes do not
        // alter a fixed answer already chosen.
        peticiones_.push_back(std::move(recibida));
        if (auto it = fijas_.find(peticion.path); it != fijas_.end()) fija = it->second;
        if (auto it = retrasos_.find(peticion.path); it != retrasos_.end()) retraso = it->second;
        if (auto it = acciones_.find(peticion.path); it != acciones_.end()) accion = it->second;
        colgar = colgar_todo_;
        control = control_hostil_;
        descargas = descargas_;
    }
    // Whoever waits in `esperar` may go on before the action has run and before the answer is
    // sent.
    aviso_.notify_all();
    if (accion) accion();

    constexpr std::string_view prefijo_hostil = "/prueba/hostil/";
    if (control && peticion.path.starts_with(prefijo_hostil)) {
        const std::string_view nombre = std::string_view(peticion.path).substr(prefijo_hostil.size());
        const auto tipo = hostil_por_nombre(nombre);
        // "no" is the one name accepted without a kind behind it; other unknown names get a 404
        // and change nothing.
        if (!tipo && nombre != "no") {
            respuesta.status = 404;
            return;
        }
        const RespuestaPrueba hostil = tipo ? respuesta_hostil(*tipo) : RespuestaPrueba{};
        {
            std::lock_guard bloqueo(cerrojo_);
            // Works through the same map as `responder`: a kind overwrites what a test had fixed
            // for these three paths, and "no" removes that as well.
            for (const char* ruta : {"/api/launcher", "/api/estado", "/api/novedades"}) {
                if (tipo) fijas_[ruta] = hostil;
                else fijas_.erase(ruta);
            }
        }
        respuesta.set_content("{\"ok\":true}", "application/json");
        return;
    }

    // A fixed answer goes before the folder. When the folder lacks the file, `servir_archivo`
    // returns false and the sample downloads get their turn.
    const std::string_view prefijo_descargas = "/descargas/";
    if (!fija && !descargas.empty() && peticion.method == "GET" && peticion.path.starts_with(prefijo_descargas) &&
        !colgar && servir_archivo(descargas, peticion.path.substr(prefijo_descargas.size()), respuesta))
        return;

    // The sample is worked out only without a fixed answer, so a fixed one for the exchange route
    // does not use up a code.
    RespuestaPrueba elegida = fija ? *fija : respuesta_de_muestra(peticion);
    if (colgar || elegida.colgar) {
        // Switching `colgar_todo` off does not wake requests that already wait here; only the
        // destructor does.
        esperar_parada();
        respuesta.status = 503;
        return;
    }
    // Waits on the condition instead of sleeping, so that a long delay does not hold up the
    // destructor.
    if (esperar_parada(retraso + elegida.retraso)) {
        respuesta.status = 503;
        return;
    }
    respuesta.status = elegida.estado;
    if (elegida.estado == 302) {
        respuesta.set_redirect(elegida.cuerpo);
        return;
    }
    if (!elegida.codificacion.empty()) respuesta.set_header("Content-Encoding", elegida.codificacion);
    if (elegida.trozo > 0) {
        // Shared with the provider, which httplib calls after this method has returned and
        // `elegida` is gone.
        auto cuerpo = std::make_shared<std::string>(std::move(elegida.cuerpo));
        respuesta.set_content_provider(cuerpo->size(), elegida.tipo,
                                       [this, cuerpo, trozo = elegida.trozo, pausa = elegida.pausa_trozo](
                                           std::size_t desde, std::size_t, httplib::DataSink& destino) {
                                           // No pause before the first piece. A body of 10 bytes
                                           // with pieces of 4 goes out as 4, 4 and 2, with a pause
                                           // before the second and the third; false breaks the
                                           // transfer off when the site stops.
                                           if (desde > 0 && esperar_parada(pausa)) return false;
                                           destino.write(cuerpo->data() + desde, std::min(trozo, cuerpo->size() - desde));
                                           return true;
                                       });
        return;
    }
    if (!elegida.cortar_cuerpo) {
        respuesta.set_content(elegida.cuerpo, elegida.tipo);
        return;
    }
    auto cuerpo = std::make_shared<std::string>(std::move(elegida.cuerpo));
    respuesta.set_content_provider(cuerpo->size(), elegida.tipo,
                                   [this, cuerpo](std::size_t desde, std::size_t, httplib::DataSink& destino) {
                                       // The head announces the full size but only the first half
                                       // follows: of 100 bytes, 0 to 49 are sent, and the call at
                                       // offset 50 stalls until the site stops. The client is left
                                       // waiting for bytes it was promised.
                                       const std::size_t mitad = cuerpo->size() / 2;
                                       if (desde < mitad) {
                                           destino.write(cuerpo->data() + desde, mitad - desde);
                                           return true;
                                       }
                                       esperar_parada();
                                       return false;
                                   });
}

std::string WebPrueba::emitir_codigo() {
    std::array<std::uint8_t, 32> bytes{};
    if (!bytes_aleatorios(bytes)) throw std::runtime_error("sin bytes aleatorios");
    std::string codigo;
    // Each byte gives two digits, the high half first (0x3f becomes "3f"), so a code has 64
    // characters.
    for (const auto byte : bytes) {
        codigo += "0123456789abcdef"[byte >> 4];
        codigo += "0123456789abcdef"[byte & 0xF];
    }
    // Taken only for the insertion. The mutex is not recursive, so a caller that already holds it
    // would block itself here.
    std::lock_guard bloqueo(cerrojo_);
    codigos_.insert(codigo);
    return codigo;
}

WebPrueba& web_prueba() {
    static WebPrueba web;
    // Function-local statics are initialised once, even with several threads calling, and in this
    // order: the site is listening before its address is installed. The comma expression only
    // gives the call a value to initialise the static with.
    static const bool instalada = (fijar_base_api(web.base()), true);
    (void)instalada;
    return web;
}

}  // namespace tkvl::prueba

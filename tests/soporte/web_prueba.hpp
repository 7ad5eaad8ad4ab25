// A fake community web site on 127.0.0.1 for tests and the demo: it serves the web
// API, the sign-in redirect, downloads and pictures from the sample data in
// tests/soporte/datos/, lets each test change any answer, and records every request.
//
//   prueba::WebPrueba& web = prueba::web_prueba();   // shared; sets the API base cell
//   web.reiniciar();
//   web.responder("/api/estado", 500, Json{{"error", "x"}});
//   web.responder_texto("/api/launcher", 200, "<html>…</html>");
//   web.retrasar("/api/novedades", 2s);
//   web.colgar("/api/launcher/yo");                   // accepts, never answers
//   auto vistas = web.peticiones("/api/estado");
//
// Sample data: JSON files in datos/. Before a file is served, the text "{base}" becomes
// the site's base URL and every string value "ahora", "ahora+N" or "ahora-N" (N in
// milliseconds, or followed by s, m, h or d) becomes that time in ms since 1970, counted
// from the moment the site started: a news date stays the same from one request to the
// next, as on the real site, and an event draws nearer as time passes.
//
// cpp-httplib listens with a backlog of 5: more than five connections opened at the
// very same instant make the others wait about a second for the client's retry.
#pragma once

#include "base/json.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tkvl::prueba {

struct PeticionRecibida {
    std::string metodo;
    std::string ruta;      // without the query
    std::string consulta;  // the raw query, without "?"
    std::vector<std::pair<std::string, std::string>> cabeceras;
    std::string cuerpo;
    // A header by name, ignoring case; none when absent.
    std::optional<std::string> cabecera(std::string_view nombre) const;
};

struct RespuestaPrueba {
    int estado = 200;
    std::string cuerpo;
    std::string tipo = "application/json; charset=utf-8";
    // Waits this long before the head.
    std::chrono::milliseconds retraso{0};
    // Accepts the request and never answers (until the site stops).
    bool colgar = false;
    // Sends the head and half of the body, then stalls.
    bool cortar_cuerpo = false;
    // Sent as Content-Encoding; the body is already encoded so.
    std::string codificacion = {};
    // Sends the body in pieces of this many bytes (0: whole), waiting between them.
    std::size_t trozo = 0;
    std::chrono::milliseconds pausa_trozo{0};
};

class WebPrueba {
public:
    // Port 0: the system chooses one. Throws when the port cannot be bound.
    explicit WebPrueba(std::uint16_t puerto = 0);
    ~WebPrueba();
    WebPrueba(const WebPrueba&) = delete;
    WebPrueba& operator=(const WebPrueba&) = delete;

    std::uint16_t puerto() const { return puerto_; }
    std::string base() const;  // "http://127.0.0.1:<port>", no trailing "/"

    // Fixed answers for one path (any method), until `reiniciar`.
    void responder(std::string ruta, int estado, const Json& cuerpo);
    void responder_texto(std::string ruta, int estado, std::string cuerpo,
                         std::string tipo = "text/html; charset=utf-8");
    void responder(std::string ruta, RespuestaPrueba respuesta);
    // Delays whatever the path answers (sample or fixed).
    void retrasar(std::string ruta, std::chrono::milliseconds retraso);
    void colgar(std::string ruta);
    // Runs the action on the site's thread when a request for the path has arrived and
    // before it is answered; until `reiniciar`.
    void al_pedir(std::string ruta, std::function<void()> accion);
    // Every path accepts and never answers.
    void colgar_todo(bool colgar = true);

    // Lets a request "GET /prueba/hostil/<kind>" (see hostil.hpp) make the three data
    // reads answer that way, and "GET /prueba/hostil/no" bring back the samples.
    void admitir_control_hostil();

    // From now on appends a line per request to the file, as it arrives:
    // "<method> <path> <ms since 1970>". False when the file cannot be opened.
    bool registrar_en(const std::filesystem::path& archivo);

    // Serves the files of this folder under /descargas/ (streamed from disk) in place
    // of the sample downloads; an empty path goes back to those.
    void servir_descargas(std::filesystem::path carpeta);

    // From now on a file in this folder takes the place of the sample of the same name,
    // read afresh at each request, so that an answer can change while the site runs.
    void cambiar_muestras_con(std::filesystem::path carpeta);
    // From now on writes the body of every request that has one into the folder, as the
    // file "<arrival number>-<METHOD><path with / as _>" (1-POST_api_launcher_reporte).
    void guardar_cuerpos_en(std::filesystem::path carpeta);

    // Every request so far, in arrival order (recorded before any delay).
    std::vector<PeticionRecibida> peticiones() const;
    std::vector<PeticionRecibida> peticiones(std::string_view ruta) const;
    // Waits until `cuantas` requests for the path have arrived; false at the limit.
    bool esperar(std::string_view ruta, std::size_t cuantas, std::chrono::milliseconds limite) const;

    // A one-time sign-in code, as the sign-in page hands out after Discord; the
    // exchange takes it once.
    std::string emitir_codigo();

    // Back to the sample data; forgets fixed answers, delays, requests and codes.
    void reiniciar();

    // The sample answer of a data file (datos/<nombre>), resolved as described above.
    Json muestra(std::string_view nombre) const;
    static std::filesystem::path carpeta_muestras();

private:
    void atender(const httplib::Request& peticion, httplib::Response& respuesta);
    RespuestaPrueba respuesta_de_muestra(const httplib::Request& peticion);
    bool esperar_parada(std::chrono::milliseconds tiempo);
    void esperar_parada();

    std::unique_ptr<httplib::Server> servidor_;
    std::thread hilo_;
    std::uint16_t puerto_ = 0;
    std::int64_t inicio_ms_ = 0;

    mutable std::mutex cerrojo_;
    mutable std::condition_variable aviso_;
    bool parando_ = false;
    bool colgar_todo_ = false;
    bool control_hostil_ = false;
    std::map<std::string, RespuestaPrueba, std::less<>> fijas_;
    std::map<std::string, std::chrono::milliseconds, std::less<>> retrasos_;
    std::map<std::string, std::function<void()>, std::less<>> acciones_;
    std::vector<PeticionRecibida> peticiones_;
    std::set<std::string, std::less<>> codigos_;
    std::FILE* registro_ = nullptr;
    std::filesystem::path descargas_;
    std::filesystem::path cambios_;
    std::optional<std::filesystem::path> cuerpos_;
    int siguiente_reporte_ = 1000;
};

// The shared site of a test program: started at first use, and its base URL installed
// in the API base cell then.
WebPrueba& web_prueba();

// The session token that "/api/launcher/canjear" hands out for a code. The sign-in page
// "/auth/launcher" sends the browser back to 127.0.0.1:<puerto>/vuelta with the state
// and a fresh code.
std::string sesion_de_prueba(std::string_view codigo);

}  // namespace tkvl::prueba

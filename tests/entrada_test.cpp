// The Discord sign-in against its real listener: a fake browser receives the link, the
// tests speak raw HTTP to the listener, and the fake web site exchanges the codes.
#include "cuenta/entrada.hpp"

#include "base/http.hpp"
#include "compartido/sesion.hpp"
#include "interfaz/comandos.hpp"
#include "nucleo/comun.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/navegador.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

// Answers are compared byte for byte, so the order of the headers and the zero length are part of
// what is tested.
constexpr std::string_view respuesta_404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view texto_sin_guardar = "No hemos podido guardar la sesión en este ordenador. Prueba otra vez.";
// 21 characters, one more than the length refused below: substr(1) of it makes the token of 20.
const std::string token_21 = "abcdefghij0123456789K";

// Read from the test sources at run time, so the pages expected are the stored ones and not output
// of the code under test.
std::string fixture(std::string_view nombre) {
    return prueba::leer_archivo(std::filesystem::path(TKVL_DIR_PRUEBAS) / "soporte/vuelta" / std::string(nombre));
}

// The whole answer for a callback: 200 with the success page or 400 with the failure page. The
// length is counted in bytes, which matters because the pages hold accented letters in UTF-8.
std::string pagina_http(bool exito) {
    const std::string pagina = fixture(exito ? "exito.html" : "fallo.html");
    return std::string("HTTP/1.1 ") + (exito ? "200 OK" : "400 Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(pagina.size()) +
           "\r\nConnection: close\r\n\r\n" + pagina;
}

// A connection to the listener.
class Conexion {
public:
    explicit Conexion(std::uint16_t puerto) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        direccion.sin_port = htons(puerto);
        conectada_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0;
        // Keeps a test from hanging if the listener neither answers nor closes: after 20 seconds
        // recv fails and leer_todo returns what it has.
        const timeval limite{20, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    }
    // Owns the descriptor, so an object stays where it was made or behind a unique_ptr; a copy
    // would close the same number twice.
    ~Conexion() { ::close(fd_); }
    bool conectada() const { return conectada_; }
    int descriptor() const { return fd_; }
    // MSG_NOSIGNAL because the listener may already have closed: without it the write would raise
    // SIGPIPE and end the whole test program. The result is ignored, as the tests judge by what
    // they read.
    void enviar(std::string_view datos) { (void)::send(fd_, datos.data(), datos.size(), MSG_NOSIGNAL); }
    // Everything until the listener closes.
    std::string leer_todo() {
        std::string texto;
        char trozo[4096];
        // Stops at 0, an orderly close, and also at -1, a reset or the time limit. An empty text
        // therefore does not tell a silent close from a timeout; tests that care measure the time
        // as well.
        for (ssize_t leidos; (leidos = ::recv(fd_, trozo, sizeof trozo, 0)) > 0;)
            texto.append(trozo, static_cast<std::size_t>(leidos));
        return texto;
    }

private:
    int fd_;
    bool conectada_ = false;
};

// One complete exchange on a connection of its own. It returns when the listener closes, so the
// answer is whole by then.
std::string pedir(std::uint16_t puerto, std::string_view peticion) {
    Conexion conexion(puerto);
    conexion.enviar(peticion);
    return conexion.leer_todo();
}

std::string mayusculas(std::string texto) {
    // toupper is undefined for negative values, which a plain char can hold; hence the cast.
    for (char& c : texto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texto;
}

// The query goes in as it is, so callers write their own escapes and can send broken ones.
std::string vuelta(std::string_view consulta) { return "GET /vuelta?" + std::string(consulta) + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

// A sign-in under way: the pending command, and the link with the port and state taken from it. A
// test needs both to reach the listener with a callback that counts.
struct Entrada {
    // Held by pointer so that the call keeps its address when empezar hands the struct over.
    std::unique_ptr<prueba::LlamadaPrueba> llamada = std::make_unique<prueba::LlamadaPrueba>("cuenta_entrar");
    std::string enlace;
    std::uint16_t puerto = 0;
    std::string estado;
    // Waits for the command to end, so it is called only once something has finished the sign-in.
    // With no answer the expectation fails, and the text returned shows up in the comparison that
    // follows.
    Json respuesta() const {
        EXPECT_TRUE(llamada->esperar(20s));
        return llamada->valor().value_or(Json("sin respuesta"));
    }
};

class EntradaTest : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::reiniciar_estado_datos();
        doble.reiniciar();
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
        // The first limit is for the whole sign-in, the second for one connection to send its
        // request. Both are short enough to test and are read by sign-ins started afterwards.
        fijar_limites_entrada(20s, 600ms);
    }
    // The limits outlive the fixture, so they are put back for whatever test runs next in this
    // program.
    void TearDown() override { fijar_limites_entrada(300s, 10s); }

    // Starts a sign-in through the dispatcher and reads the link the browser got.
    Entrada empezar() {
        Entrada entrada;
        // The browser is shared by all the tests and its links pile up. The count before the
        // command tells the new link from older ones: with 3 there, it waits for the fourth.
        const auto antes = navegador().esperar(0).size();
        EXPECT_TRUE(despachar_comando(entrada.llamada->llamada()));
        navegador().esperar(antes + 1);
        std::ifstream abiertos(navegador().abiertos());
        // Reads through to the end, so the last line, the newest link, is the one that stays.
        for (std::string linea; std::getline(abiertos, linea);) entrada.enlace = linea;
        // Fixes the shape of the link: a decimal port, then a state of exactly 48 lowercase hex
        // digits.
        static const std::regex forma(R"(.*/auth/launcher\?puerto=([0-9]+)&estado=([0-9a-f]{48})&modo=codigo)");
        std::smatch partes;
        EXPECT_TRUE(std::regex_match(entrada.enlace, partes, forma)) << entrada.enlace;
        // A link of another shape has already failed the test; port and state then stay 0 and
        // empty instead of being read from missing groups.
        if (!partes.empty()) {
            entrada.puerto = static_cast<std::uint16_t>(std::stoi(partes[1]));
            entrada.estado = partes[2];
        }
        return entrada;
    }
    // Ends a waiting sign-in with a good callback.
    Json terminar(const Entrada& entrada) {
        // Doubles as proof that the sign-in was still alive: its listener has to answer and the
        // command has to succeed.
        EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&sesion=" + token_21)), pagina_http(true));
        return entrada.respuesta();
    }

    // One browser for the whole program: GIO keeps the first handler it finds.
    static prueba::NavegadorPrueba& navegador() {
        static prueba::NavegadorPrueba unico;
        return unico;
    }

    prueba::EntornoPrueba entorno;
    prueba::WebPrueba& web = prueba::web_en_marcha();
    prueba::AppDoble& doble = prueba::app_doble();
};

// The whole route without shortcuts: the link leads to the web site, which sends the client back
// to the listener with a code; the listener exchanges it, the session is saved and the account is
// asked for with it.
TEST_F(EntradaTest, ElNavegadorQueSigueElEnlaceEntraConElCodigoDeLaWeb) {
    const auto entrada = empezar();
    EXPECT_EQ(entrada.enlace, web.base() + "/auth/launcher?puerto=" + std::to_string(entrada.puerto) +
                                  "&estado=" + entrada.estado + "&modo=codigo");
    // What a browser does: the sign-in page sends it back to the listener with a code.
    PeticionHttp peticion;
    peticion.url = entrada.enlace;
    peticion.limite = 20s;
    // The client follows the redirect, so the page it ends up with is the listener's and not the
    // web site's.
    const auto pagina = ClienteHttp::por_defecto().enviar(peticion);
    ASSERT_TRUE(pagina) << pagina.error;
    EXPECT_EQ(pagina.respuesta->estado, 200);
    EXPECT_EQ(pagina.respuesta->cuerpo, fixture("exito.html"));

    const Json respuesta = entrada.respuesta();
    ASSERT_EQ(respuesta.size(), 2u) << respuesta;
    // Sorted keys would put cuenta before ok, so this checks that the answer keeps the order in
    // which it was built.
    EXPECT_EQ(respuesta.begin().key(), "ok");
    EXPECT_EQ(respuesta["ok"], true);
    EXPECT_EQ(respuesta["cuenta"]["usuario"]["nombre"], "Lucía Ferrer");

    const auto canjes = web.peticiones("/api/launcher/canjear");
    ASSERT_EQ(canjes.size(), 1u);
    // The test never sees the code pass by, so it takes it from the exchange request and derives
    // the expected session from it.
    const auto codigo = (*leer_json(canjes[0].cuerpo))["codigo"].get<std::string>();
    // The body has to hold the code and nothing else.
    EXPECT_EQ(*leer_json(canjes[0].cuerpo), (Json{{"codigo", codigo}}));
    // There is no session yet at the exchange; the request for the account that comes after it
    // does carry the new one.
    EXPECT_FALSE(canjes[0].cabecera("Authorization"));
    EXPECT_EQ(leer_sesion(), prueba::sesion_de_prueba(codigo));
    EXPECT_EQ(web.peticiones("/api/launcher/yo").at(0).cabecera("Authorization"),
              "Bearer " + prueba::sesion_de_prueba(codigo));
    EXPECT_EQ(doble.ventana_doble("principal")->operaciones(),
              (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
    // The listener is gone with the sign-in.
    EXPECT_FALSE(Conexion(entrada.puerto).conectada());
}

// A single sign-in goes through every row, so each refusal must also leave it waiting. Another
// path gets a 404, a target that cannot be read is closed without a word, and the right path with
// bad values gets the failure page.
TEST_F(EntradaTest, LoQueNoEsLaVueltaNoTerminaLaEntrada) {
    const auto entrada = empezar();
    // A query that would succeed on the right path: rows that use it fail because of their target
    // and nothing else.
    const std::string bueno = "estado=" + entrada.estado + "&sesion=" + token_21;
    const struct {
        const char* nombre;
        std::string peticion;
        std::string respuesta;  // empty: closed without an answer
    } casos[] = {
        {"otra ruta", "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n", std::string(respuesta_404)},
        {"sin objetivo", "GET\r\n\r\n", std::string(respuesta_404)},
        {"no es HTTP", "hola\r\n\r\n", std::string(respuesta_404)},
        {"escape en la ruta", "GET /vuelt%61?" + bueno + " HTTP/1.1\r\n\r\n", std::string(respuesta_404)},
        {"puerto en el objetivo", "GET :81/favicon.ico HTTP/1.1\r\n\r\n", std::string(respuesta_404)},
        {"arroba en el objetivo", "GET @otro/favicon.ico HTTP/1.1\r\n\r\n", std::string(respuesta_404)},
        {"puntos que salen de la vuelta", "GET /vuelta/../x?" + bueno + " HTTP/1.1\r\n\r\n", std::string(respuesta_404)},
        {"16 KiB sin línea en blanco", std::string(16384, 'a'), std::string(respuesta_404)},
        {"barra invertida", "GET \\vuelta?" + bueno + " HTTP/1.1\r\n\r\n", ""},
        {"asterisco", "OPTIONS * HTTP/1.1\r\n\r\n", ""},
        {"control en el objetivo", "GET /vuelta?" + bueno + "\x01 HTTP/1.1\r\n\r\n", ""},
        {"cierra sin enviar nada", "", ""},
        {"estado equivocado", vuelta("estado=" + std::string(48, '0') + "&sesion=" + token_21), pagina_http(false)},
        {"sin estado", vuelta("sesion=" + token_21), pagina_http(false)},
        {"estado en mayúsculas", vuelta("estado=" + mayusculas(entrada.estado) + "&sesion=" + token_21),
         pagina_http(false)},
        {"estado vacío", vuelta("estado=&sesion=" + token_21), pagina_http(false)},
        {"estado acortado", vuelta("estado=" + entrada.estado.substr(0, 47) + "&sesion=" + token_21), pagina_http(false)},
        {"estado alargado", vuelta("estado=" + entrada.estado + "0&sesion=" + token_21), pagina_http(false)},
        {"estado con un dígito cambiado",
         vuelta("estado=" + entrada.estado.substr(0, 47) + (entrada.estado.back() == '0' ? "1" : "0") + "&sesion=" +
                token_21),
         pagina_http(false)},
        {"token de 20", vuelta("estado=" + entrada.estado + "&sesion=" + token_21.substr(1)), pagina_http(false)},
        // A token that could not go in a request header.
        {"token con CR LF", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%0D%0AX-Otra:%20si"),
         pagina_http(false)},
        {"token con salto de línea", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%0A"), pagina_http(false)},
        {"token con un carácter de control", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%01"),
         pagina_http(false)},
        {"token con 0x1F", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%1Fx"), pagina_http(false)},
        // HTTP drops blanks at either end of a header's value: the site would get another token.
        {"token con un blanco al principio", vuelta("estado=" + entrada.estado + "&sesion=%20" + token_21),
         pagina_http(false)},
        {"token con un tabulador al final", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%09"),
         pagina_http(false)},
        {"token con DEL", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%7F"), pagina_http(false)},
        {"token con NUL", vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "%00"), pagina_http(false)},
        {"token de 4000", vuelta("estado=" + entrada.estado + "&sesion=" + std::string(4000, 't')), pagina_http(false)},
        {"sin token", vuelta("estado=" + entrada.estado), pagina_http(false)},
    };
    for (const auto& caso : casos) {
        Conexion conexion(entrada.puerto);
        // The destructor closes the connection before a byte is sent.
        if (caso.peticion.empty()) continue;  // closed at once
        conexion.enviar(caso.peticion);
        EXPECT_EQ(conexion.leer_todo(), caso.respuesta) << caso.nombre;
    }
    EXPECT_FALSE(leer_sesion());
    // Waiting 0ms only asks: the command must still be unanswered after all the rows.
    EXPECT_FALSE(entrada.llamada->esperar(0ms));

    // The first of two states counts; the token may carry any other characters, blanks
    // and a tab inside it among them.
    const std::string token = "tóken+con espacios&más=cosas\tya";
    // %2B gives a plus and a bare + a blank; %26 and %3D become & and = inside the value without
    // splitting it, and %09 is the tab.
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&estado=otro&sesion=t%C3%B3ken%2Bcon+espacios%26m%C3%A1s%3Dcosas%09ya")),
              pagina_http(true));
    EXPECT_EQ(entrada.respuesta()["ok"], true);
    EXPECT_EQ(leer_sesion(), token);
}

// Each callback carries both a token and a code. A code that does not fit the pattern is passed
// over and the token is used. One that fits is exchanged, and if that fails the token is not a way
// out: nothing is saved.
TEST_F(EntradaTest, ElCodigoSeCanjeaSoloSiPasaElPatronYElEstado) {
    const struct {
        const char* nombre;
        std::string codigo;  // "emitido": one the web site handed out
        int estado_canje;           // 0: the web site's own answer
        Json canje;
        bool canjeado;
        bool entra;
        std::string token;  // "codigo": the one the exchange gives
    } casos[] = {
        {"31 dígitos: gana la sesión", std::string(31, 'a'), 0, {}, false, true, token_21},
        {"129 dígitos: gana la sesión", std::string(129, 'a'), 0, {}, false, true, token_21},
        {"mayúsculas: gana la sesión", std::string(31, 'a') + "B", 0, {}, false, true, token_21},
        {"canje válido: gana el canje", "emitido", 0, {}, true, true, "codigo"},
        {"canje con 500", "emitido", 500, Json{{"sesion", std::string(30, 'x')}}, true, false, ""},
        {"canje sin sesion", "emitido", 200, Json{{"token", std::string(30, 'x')}}, true, false, ""},
        {"sesion que no es texto", "emitido", 200, Json{{"sesion", 12345}}, true, false, ""},
    };
    for (const auto& caso : casos) {
        web.reiniciar();
        // Without this, the token saved by the row before would still be there when a failing row
        // expects none.
        guardar_sesion(std::nullopt);
        // Registered after the reset, which would drop it; 0 leaves the web site's own exchange in
        // place.
        if (caso.estado_canje) web.responder("/api/launcher/canjear", caso.estado_canje, caso.canje);
        const std::string codigo = caso.codigo == "emitido" ? web.emitir_codigo() : caso.codigo;
        const auto entrada = empezar();
        const auto vuelta_ = vuelta("estado=" + entrada.estado + "&sesion=" + token_21 + "&codigo=" + codigo);
        EXPECT_EQ(pedir(entrada.puerto, vuelta_), pagina_http(caso.entra)) << caso.nombre;
        EXPECT_EQ(web.peticiones("/api/launcher/canjear").size(), caso.canjeado ? 1u : 0u) << caso.nombre;
        if (caso.entra) {
            EXPECT_EQ(entrada.respuesta()["ok"], true) << caso.nombre;
            EXPECT_EQ(leer_sesion(), caso.token == "codigo" ? prueba::sesion_de_prueba(codigo) : caso.token) << caso.nombre;
        } else {
            EXPECT_FALSE(leer_sesion()) << caso.nombre;
            // A failed exchange does not end the sign-in: the same port and state still work. It
            // also closes this one, so the next row does not start by cancelling it.
            EXPECT_EQ(terminar(entrada)["ok"], true) << caso.nombre;
        }
    }

    // A wrong state: the code is never sent to the web site.
    web.reiniciar();
    const auto entrada = empezar();
    // The code is a real one, so the wrong state is the sole reason for not exchanging it.
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + std::string(48, 'b') + "&codigo=" + web.emitir_codigo())),
              pagina_http(false));
    EXPECT_TRUE(web.peticiones("/api/launcher/canjear").empty());
    terminar(entrada);
}

// Starting again answers the first command with Cancelado and closes its port, while the second
// sign-in, with a state of its own, goes on to the end.
TEST_F(EntradaTest, UnaEntradaNuevaCancelaLaQueEspera) {
    const auto primera = empezar();
    const auto segunda = empezar();
    EXPECT_NE(primera.estado, segunda.estado);
    const Json cancelada = primera.respuesta();
    EXPECT_EQ(cancelada, (Json{{"ok", false}, {"error", "Cancelado"}, {"cuenta", nullptr}}));
    EXPECT_EQ(cancelada.begin().key(), "ok");
    EXPECT_FALSE(Conexion(primera.puerto).conectada());
    EXPECT_EQ(terminar(segunda)["ok"], true);
}

TEST_F(EntradaTest, SeAcabaElTiempo) {
    // Replaces the limit from SetUp and has to come before empezar, so that this sign-in runs with
    // it.
    fijar_limites_entrada(400ms, 600ms);
    const auto entrada = empezar();
    EXPECT_EQ(entrada.respuesta(), (Json{{"ok", false},
                                         {"error", "Se ha pasado el tiempo para entrar. Prueba otra vez."},
                                         {"cuenta", nullptr}}));
    EXPECT_FALSE(Conexion(entrada.puerto).conectada());
}

TEST_F(EntradaTest, UnaConexionCalladaSeCierraAlLimiteYLaEntradaSigue) {
    const auto entrada = empezar();
    Conexion callada(entrada.puerto);
    const auto inicio = Reloj::now();
    EXPECT_EQ(callada.leer_todo(), "");  // closed unanswered
    const auto cerrada_tras = Reloj::now() - inicio;
    // The limit is 600ms, but the listener may have started counting before inicio was taken; 50ms
    // allow for that.
    EXPECT_GE(cerrada_tras, 550ms);
    // Far below the 20 seconds of the client's own read limit, so a timeout on this side cannot
    // pass for a close by the listener.
    EXPECT_LT(cerrada_tras, 5s);
    EXPECT_FALSE(entrada.llamada->esperar(0ms));
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&sesion=" + token_21)), pagina_http(true));
    EXPECT_EQ(entrada.respuesta()["ok"], true);
}

// Non-blocking: true while the listener has neither answered nor closed the connection.
bool sigue_abierta(const Conexion& conexion) {
    char byte;
    // MSG_PEEK leaves a waiting byte for a later read. A byte or a 0 means answered or closed, and
    // an error such as a reset also counts as not open; only "nothing yet" gives true.
    const auto leidos = ::recv(conexion.descriptor(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return leidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// True once the listener closed the connection without a byte, within the limit.
bool cerrada_sin_respuesta(const Conexion& conexion, std::chrono::milliseconds limite) {
    pollfd espera{conexion.descriptor(), POLLIN, 0};
    char byte;
    // poll wakes for data as well as for a close, so recv decides: 0 is a clean close, 1 an answer
    // and -1 a reset, and only the first counts.
    return ::poll(&espera, 1, static_cast<int>(limite.count())) == 1 && ::recv(conexion.descriptor(), &byte, 1, 0) == 0;
}

TEST_F(EntradaTest, LasConexionesCalladasNoRetrasanLaVueltaDelNavegador) {
    // A read limit past the whole wait: the callback can only be answered by being
    // served beside them.
    fijar_limites_entrada(20s, 60s);
    const auto entrada = empezar();
    std::vector<std::unique_ptr<Conexion>> calladas;
    // Five, plus the browser's, stay within the eight places that the next test fills, so none has
    // to give way here.
    for (int i = 0; i < 5; ++i) calladas.push_back(std::make_unique<Conexion>(entrada.puerto));
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&sesion=" + token_21)), pagina_http(true));
    EXPECT_EQ(entrada.respuesta()["ok"], true);
    // They end with the sign-in, unanswered.
    for (const auto& callada : calladas) EXPECT_TRUE(cerrada_sin_respuesta(*callada, 10s));
}

// Eight connections fill the listener: one waiting for its exchange and seven without a full
// request. The ninth must be served by closing the oldest of those seven, never the one that has
// already asked.
TEST_F(EntradaTest, ConTodoOcupadoCedeLaConexionMasViejaQueNoHaPedidoNada) {
    // Both limits are longer than the test should take, so a place that comes free was given up
    // and did not expire.
    fijar_limites_entrada(60s, 30s);
    // One request whose exchange is held at the web site: it has sent its head and keeps
    // its place.
    std::promise<void> soltar_canje;
    const auto canje_soltado = soltar_canje.get_future().share();
    // The exchange fails on purpose, so the sign-in is still open when terminar closes the test.
    web.responder("/api/launcher/canjear", 500, Json{{"error", "no"}});
    // The handler keeps its own copy of the shared future, and its wait is bounded so that a
    // failed test cannot block the web server for good.
    web.al_pedir("/api/launcher/canjear", [canje_soltado] { canje_soltado.wait_for(20s); });
    const auto entrada = empezar();
    Conexion con_peticion(entrada.puerto);
    // 32 digits is the shortest code that fits the pattern, so it does go to the exchange.
    con_peticion.enviar(vuelta("estado=" + entrada.estado + "&codigo=" + std::string(32, 'a')));
    // Once the exchange has reached the web site, the listener has surely read this request's
    // head; the seven that follow are then all newer than it.
    ASSERT_TRUE(web.esperar("/api/launcher/canjear", 1, 10s));
    // Seven that say nothing, or half a head, fill the other places.
    std::vector<std::unique_ptr<Conexion>> calladas;
    for (int i = 0; i < 7; ++i) {
        calladas.push_back(std::make_unique<Conexion>(entrada.puerto));
        // Odd ones send half a head, which earns them no protection; the first, the one expected
        // to go, says nothing.
        if (i % 2) calladas.back()->enviar("GET /vuelta?estado=");
    }
    // A new request is answered long before any of them reaches its read limit; the
    // oldest one without a head gave way, unanswered.
    EXPECT_EQ(pedir(entrada.puerto, "GET /favicon.ico HTTP/1.1\r\n\r\n"), respuesta_404);
    EXPECT_TRUE(cerrada_sin_respuesta(*calladas.front(), 5s));
    // One place was needed, so just one connection may go; the other six are still waiting.
    for (std::size_t i = 1; i < calladas.size(); ++i) EXPECT_TRUE(sigue_abierta(*calladas[i])) << i;
    soltar_canje.set_value();
    // The failure page, and not a silent close, shows that the request kept its place through it
    // all.
    EXPECT_EQ(con_peticion.leer_todo(), pagina_http(false));
    EXPECT_EQ(terminar(entrada)["ok"], true);
}

// What other local programs could do with the port, as the browser comes back: many
// connections that say nothing or drip half a request, and some that reconnect as soon as
// they are closed.
TEST_F(EntradaTest, NingunMontonDeConexionesDejaFueraAlNavegador) {
    // The sign-in ends long before any read limit could free a place.
    fijar_limites_entrada(8s, 30s);
    const auto entrada = empezar();
    std::vector<std::unique_ptr<Conexion>> calladas;
    // Many more than the eight places, so the listener is already turning connections away before
    // the browser comes.
    for (int i = 0; i < 50; ++i) {
        calladas.push_back(std::make_unique<Conexion>(entrada.puerto));
        if (i % 2) calladas.back()->enviar("GET /vuelta?");
    }
    std::atomic<bool> parar{false};
    // Holds 40 connections and opens a new one for each that is closed, checking about every
    // millisecond, so freed places are fought over while the callback arrives. It uses entrada and
    // parar by reference, so it has to be joined before they go.
    std::thread insistentes([&] {
        std::vector<std::unique_ptr<Conexion>> propias;
        for (int i = 0; i < 40; ++i) propias.push_back(std::make_unique<Conexion>(entrada.puerto));
        while (!parar) {
            for (auto& propia : propias)
                if (!sigue_abierta(*propia)) propia = std::make_unique<Conexion>(entrada.puerto);
            std::this_thread::sleep_for(1ms);
        }
    });
    // An expectation and not an assertion: an early return would destroy a thread that has not
    // been joined and end the program.
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&sesion=" + token_21)), pagina_http(true));
    parar = true;
    insistentes.join();
    EXPECT_EQ(entrada.respuesta()["ok"], true);
}

TEST_F(EntradaTest, SiNoSePuedeGuardarElTokenNoSeDaPorEntrado) {
    // A folder with something in it where sesion.dat goes: the store cannot write.
    std::filesystem::create_directories(ruta_sesion() / "dentro");
    const auto entrada = empezar();
    // The token is good, yet the browser gets the failure page: the answer waits until the session
    // has been stored.
    EXPECT_EQ(pedir(entrada.puerto, vuelta("estado=" + entrada.estado + "&sesion=" + token_21)), pagina_http(false));
    // Unlike a bad callback, this ends the sign-in: the command gets the error and the port is
    // closed.
    EXPECT_EQ(entrada.respuesta(), (Json{{"ok", false}, {"error", texto_sin_guardar}, {"cuenta", nullptr}}));
    EXPECT_FALSE(Conexion(entrada.puerto).conectada());
    // Nothing that follows a successful sign-in may happen: the account is not asked for and the
    // window is not raised.
    EXPECT_TRUE(web.peticiones("/api/launcher/yo").empty());
    EXPECT_TRUE(doble.ventana_doble("principal")->operaciones().empty());
}

// The stored pages also serve as the expected answers of the listener, so a change to the page's
// text or markup has to be made in them too.
TEST(PaginaResultado, ByteAByte) {
    EXPECT_EQ(pagina_resultado("¡Listo!", "Ya has entrado con Discord. Puedes cerrar esta pestaña y volver al launcher.", true),
              fixture("exito.html"));
    EXPECT_EQ(pagina_resultado("No ha funcionado", "Vuelve al launcher y pulsa otra vez «Entrar con Discord».", false),
              fixture("fallo.html"));
    // Inserted as it stands, and never read as a placeholder again.
    EXPECT_NE(pagina_resultado("{{texto}}", "<b>", true).find("<h1>{{texto}}</h1>\n<p><b></p>"), std::string::npos);
}

// Pairs are cut at & and at the first =, then name and value are decoded: est%61do is found as
// estado, and a==1=2 gives "=1=2". Broken escapes such as %4g stay as written, and a byte that is
// not UTF-8 becomes U+FFFD.
TEST(ValorConsulta, ReglasDeFormulario) {
    const struct {
        const char* nombre;
        const char* url;
        const char* clave;
        // No value means that the key is not in the query; an empty text means that it is there
        // without one, as a is in "?b&a".
        std::optional<std::string> valor;
    } casos[] = {
        {"más es blanco", "http://h/?a=x+y", "a", "x y"},
        {"escape", "http://h/?a=%41%2b%2F", "a", "A+/"},
        {"escape roto se queda", "http://h/?a=%4g%", "a", "%4g%"},
        {"primera de dos", "http://h/?a=1&a=2", "a", "1"},
        {"nombre con escape", "http://h/?est%61do=1", "estado", "1"},
        {"nombre con más", "http://h/?a+b=1", "a b", "1"},
        {"sin igual es vacío", "http://h/?b&a", "a", ""},
        {"corta en el primer igual", "http://h/?a==1=2", "a", "=1=2"},
        {"trozos vacíos", "http://h/?&&a=1&&", "a", "1"},
        {"UTF-8 roto", "http://h/?a=%FFz", "a", "\xEF\xBF\xBDz"},
        {"sin la clave", "http://h/?b=1", "a", std::nullopt},
        {"consulta vacía", "http://h/?", "a", std::nullopt},
        {"sin consulta", "http://h/", "a", std::nullopt},
        {"el fragmento no cuenta", "http://h/?b=1#a=2", "a", std::nullopt},
    };
    for (const auto& caso : casos) {
        const auto url = Url::analizar(caso.url);
        ASSERT_TRUE(url) << caso.nombre;
        EXPECT_EQ(valor_consulta(*url, caso.clave), caso.valor) << caso.nombre;
    }
}

TEST(PatronHex, DeTreintaYDosACientoVeintiochoMinusculas) {
    // Both ends of the range and one step past each. The other rows have a valid length or start
    // and differ in one character: an uppercase letter, a g, or a line break at the end, which the
    // full match must not overlook.
    for (const auto& [codigo, vale] : std::vector<std::pair<std::string, bool>>{
             {std::string(32, 'f'), true}, {std::string(128, '0'), true}, {std::string(31, 'f'), false},
             {std::string(129, '0'), false}, {std::string(31, 'a') + "A", false}, {std::string(32, 'a') + "\n", false},
             {std::string(31, 'a') + "g", false}})
        EXPECT_EQ(RE2::FullMatch(codigo, patron_hex()), vale) << codigo;
}

}  // namespace
}  // namespace tkvl

#include "compartido/cuenta.hpp"

#include "compartido/api.hpp"
#include "nucleo/comun.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

void fijar_cuenta(std::optional<Json> cuenta) { bloquear_estado_datos()->cuenta = std::move(cuenta); }

TEST(EsTester, Tabla) {
    struct Caso {
        const char* nombre;
        std::optional<Json> cuenta;
        bool tester;
    };
    const auto con_tester = [](Json valor) { return Json{{"usuario", {{"nombre", "x"}}}, {"area", {{"tester", valor}}}}; };
    const std::vector<Caso> casos = {
        {"sin cuenta", std::nullopt, false},
        {"cuenta que no es objeto", Json::array({1}), false},
        {"sin area", Json{{"usuario", true}}, false},
        {"area que no es objeto", Json{{"area", "tester"}}, false},
        {"area sin tester", Json{{"area", {{"staff", true}}}}, false},
        {"tester true", con_tester(true), true},
        {"tester número", con_tester(2), true},
        {"tester texto", con_tester("sí"), true},
        {"tester objeto", con_tester(Json::object()), true},
        {"tester false", con_tester(false), false},
        {"tester 0", con_tester(0), false},
        {"tester NaN", con_tester(std::numeric_limits<double>::quiet_NaN()), false},
        {"tester texto vacío", con_tester(""), false},
        {"tester null", con_tester(nullptr), false},
    };
    for (const auto& caso : casos) {
        fijar_cuenta(caso.cuenta);
        EXPECT_EQ(es_tester(), caso.tester) << caso.nombre;
    }
}

TEST(Cuenta, OlvidarYClonar) {
    fijar_cuenta(std::nullopt);
    olvidar_cuenta();  // nothing stored: nothing happens
    EXPECT_FALSE(clonar_cuenta());

    fijar_cuenta(Json{{"usuario", {{"nombre", "Lucía"}}}, {"area", {{"tester", true}}}});
    auto copia = clonar_cuenta();
    ASSERT_TRUE(copia);
    (*copia)["usuario"]["nombre"] = "Otra";
    (*copia)["area"].erase("tester");
    EXPECT_EQ((*clonar_cuenta())["usuario"]["nombre"], "Lucía");
    EXPECT_TRUE(es_tester());

    fijar_cuenta(Json());  // a stored null is an account value too
    EXPECT_EQ(clonar_cuenta(), Json());
    olvidar_cuenta();
    EXPECT_FALSE(clonar_cuenta());
}

// A bare TCP listener: reads one request per connection, then answers or keeps silent
// and notes when the client hangs up.
class OyenteCrudo {
public:
    OyenteCrudo() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof direccion;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&direccion), largo) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0)
            throw std::runtime_error("oyente");
        puerto_ = ntohs(direccion.sin_port);
        hilo_ = std::thread([this] { atender(); });
    }
    ~OyenteCrudo() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        hilo_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }
    void callar(bool valor) {
        std::lock_guard bloqueo(cerrojo_);
        callar_ = valor;
    }
    // The request text and how long after it the client hung up.
    struct Visita {
        std::string peticion;
        std::optional<std::chrono::milliseconds> colgada_tras;
    };
    std::optional<Visita> esperar_visita(std::chrono::milliseconds limite, bool hasta_colgar) {
        std::unique_lock bloqueo(cerrojo_);
        aviso_.wait_for(bloqueo, limite, [&] { return visita_ && (!hasta_colgar || visita_->colgada_tras); });
        return visita_;
    }
    void olvidar() {
        std::lock_guard bloqueo(cerrojo_);
        visita_.reset();
    }

private:
    void atender() {
        for (;;) {
            const int cliente = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente < 0) return;
            std::string texto;
            char trozo[4096];
            while (texto.find("\r\n\r\n") == std::string::npos) {
                const auto leidos = ::recv(cliente, trozo, sizeof trozo, 0);
                if (leidos <= 0) break;
                texto.append(trozo, static_cast<std::size_t>(leidos));
            }
            const auto llegada = Reloj::now();
            bool callar;
            {
                std::lock_guard bloqueo(cerrojo_);
                visita_ = Visita{texto, std::nullopt};
                callar = callar_;
            }
            aviso_.notify_all();
            if (!callar) {
                const std::string_view respuesta = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}";
                (void)::send(cliente, respuesta.data(), respuesta.size(), MSG_NOSIGNAL);
            }
            while (::recv(cliente, trozo, sizeof trozo, 0) > 0) {
            }
            {
                std::lock_guard bloqueo(cerrojo_);
                visita_->colgada_tras = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - llegada);
            }
            aviso_.notify_all();
            ::close(cliente);
        }
    }

    int fd_ = -1;
    std::uint16_t puerto_ = 0;
    std::thread hilo_;
    std::mutex cerrojo_;
    std::condition_variable aviso_;
    bool callar_ = false;
    std::optional<Visita> visita_;
};

OyenteCrudo& oyente() {
    static OyenteCrudo instancia;
    static const bool fijada = (fijar_base_api(instancia.base()), true);
    (void)fijada;
    return instancia;
}

TEST(SalirEnWeb, AvisaConElTokenSinCuerpo) {
    auto& web = oyente();
    web.olvidar();
    web.callar(false);
    salir_en_web("token-que-se-abandona-123456");
    const auto visita = web.esperar_visita(5s, false);
    ASSERT_TRUE(visita);
    EXPECT_TRUE(visita->peticion.starts_with("POST /api/launcher/salir HTTP/1.1\r\n")) << visita->peticion;
    EXPECT_NE(visita->peticion.find("\r\nAuthorization: Bearer token-que-se-abandona-123456\r\n"), std::string::npos);
    EXPECT_NE(visita->peticion.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_EQ(visita->peticion.find("Content-Type"), std::string::npos);
}

TEST(SalirEnWeb, VuelveEnseguidaYSeRindeALosDiezSegundos) {
    auto& web = oyente();
    web.olvidar();
    web.callar(true);
    const auto inicio = Reloj::now();
    salir_en_web("token-que-se-abandona-123456");
    EXPECT_LT(Reloj::now() - inicio, 100ms);
    const auto visita = web.esperar_visita(15s, true);
    ASSERT_TRUE(visita && visita->colgada_tras);
    EXPECT_GE(*visita->colgada_tras, 9500ms);
    EXPECT_LT(*visita->colgada_tras, 11500ms);
}

}  // namespace
}  // namespace tkvl

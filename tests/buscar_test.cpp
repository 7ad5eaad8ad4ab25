/*
 * Runs the updater's search against a test web server: a test publishes an installer with its
 * description and signature, runs the search and examines what is left behind. A search that
 * returns nullopt went well; a string is the failure text, compared word for word. The outcome
 * shows in the update folder, in the slot of the pending installer (read under its lock) and in
 * the recorded events. That state lasts from one search to the next within a test, so cases that
 * need a fresh download discard the installer first, and those that count requests or events reset
 * the doubles.
 */
#include "actualizador/buscar.hpp"

#include "actualizador/estado.hpp"
#include "compartido/api.hpp"
#include "compartido/sesion.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/archivo.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/publicacion.hpp"
#include "soporte/resultado.hpp"
#include "soporte/web_prueba.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::descripcion;
using prueba::nombre_instalador;

// (?m) makes ^ and $ match at each line, and the first group is the value. The dot also takes a
// carriage return, so with Windows line ends the group holds "2.0.2\r" and campo_yml has to trim
// it.
const std::string patron_version = R"((?m)^version:\s*(.+)$)";
const std::string patron_sha512 = R"((?m)^sha512:\s*(.+)$)";
// Here the indent is required, because the size sits inside an entry of files. Only digits and
// blanks may follow up to the line end, so "329 bytes" gives no value at all instead of 329.
const std::string patron_size = R"((?m)^\s+size:\s*(\d+)\s*$)";

// A field that is not found and a pattern that does not compile both give nullopt, while a value
// made only of quotes gives an empty string. Callers can therefore meet an empty value as well as
// a missing one.
TEST(CampoYml, TomaElPrimerCampoSinBlancosNiComillas) {
    const struct {
        const char* nombre;
        std::string texto, patron;
        std::optional<std::string> esperado;
    } casos[] = {
        {"sin comillas", "version: 2.0.2\n", patron_version, "2.0.2"},
        {"comillas dobles", "version: \"2.0.2\"\n", patron_version, "2.0.2"},
        {"comillas simples", "version: '2.0.2'\n", patron_version, "2.0.2"},
        {"comillas y blancos mezclados", "version:   '\"2.0.2\"'  \n", patron_version, "2.0.2"},
        {"fin de línea de Windows", "path: x\r\nversion: 2.0.2\r\nsize: 1\r\n", patron_version, "2.0.2"},
        {"la primera línea cuenta", "version: 2.0.2\nversion: 9.9.9\n", patron_version, "2.0.2"},
        {"solo al principio de línea", "  version: 9.9.9\nxversion: 8.8.8\n", patron_version, std::nullopt},
        {"sha512 sangrado no cuenta", "files:\n  - sha512: abc==\n", patron_sha512, std::nullopt},
        {"sha512 de primer nivel", "files:\n    sha512: abc==\nsha512: def==\n", patron_sha512, "def=="},
        {"size sin sangría no cuenta", "path: x\nsize: 329\n", patron_size, std::nullopt},
        {"size sangrado", "files:\n    size: 329\r\n", patron_size, "329"},
        {"size con texto detrás", "files:\n    size: 329 bytes\n", patron_size, std::nullopt},
        {"solo comillas", "version: '\"'\n", patron_version, ""},
        {"patrón que no compila", "version: 2.0.2\n", "(?m)^version:(", std::nullopt},
        {"texto vacío", "", patron_version, std::nullopt},
    };
    for (const auto& caso : casos) EXPECT_EQ(campo_yml(caso.texto, caso.patron), caso.esperado) << caso.nombre;
}

TEST(RegexVersion, AceptaTresNumerosYBetaYNadaMas) {
    // One to four digits are accepted in each number, and a beta needs its own number. FullMatch
    // ties both ends, so a trailing blank or line break is enough for a refusal below.
    for (const char* buena : {"2.0.2", "2.0.2-beta.12", "0.0.0", "9999.9999.9999-beta.9999"})
        EXPECT_TRUE(RE2::FullMatch(buena, regex_version())) << buena;
    for (const char* mala : {"v2.0.2", "2.0.2-rc.1", "12345.0.0", "2.0", "2.0.2-beta", "2.0.2-beta.12345", "2.0.2 ",
                             "2.0.2\n", "2.0.2-beta.1+x", ""})
        EXPECT_FALSE(RE2::FullMatch(mala, regex_version())) << mala;
}

class BuscarTest : public prueba::PruebaActualizacion {
protected:
    void publicar(std::string_view version, std::string_view instalador) const {
        descargas.publicar(version, instalador, clave);
    }
    // Replaces only the description, with any text at all; the installer and its signature stay as
    // they were on the site.
    void responder_yml(std::string texto) const {
        web.responder_texto("/descargas/latest.yml", 200, std::move(texto), "text/yaml; charset=utf-8");
    }
    // The installer of 2.0.2 published, and served in pieces of `trozo` bytes.
    void servir_a_trozos(const std::string& instalador, std::size_t trozo, std::chrono::milliseconds pausa) const {
        // Publishing gives a description and a signature that fit these bytes. The slow answer
        // then takes over the installer's path and has to carry the same bytes, or the size, sum
        // and signature checks would refuse it.
        publicar("2.0.2", instalador);
        prueba::RespuestaPrueba lenta{200, instalador, "application/octet-stream"};
        lenta.trozo = trozo;
        lenta.pausa_trozo = pausa;
        web.responder("/descargas/" + nombre_instalador("2.0.2"), lenta);
    }
    // Counts from the last web.reiniciar(), so a test that searches several times has to reset the
    // server or expect the running total.
    std::size_t pedidas(std::string_view nombre) const { return web.peticiones("/descargas/" + std::string(nombre)).size(); }
    // A missing key reads as an empty string, which makes the comparison fail with a clear message
    // instead of throwing.
    static std::string estado() { return clonar_actualizacion().value("estado", ""); }
};

TEST_F(BuscarTest, PreparaUnaVersionNuevaVerificadaYRetenida) {
    const std::string instalador(1000, 'x');
    publicar("2.0.2", instalador);
    EXPECT_EQ(buscar(), std::nullopt);

    const auto final = carpeta_actualizacion() / nombre_instalador("2.0.2");
    // The whole list is compared, so a leftover .parcial file next to the final one would fail
    // here too.
    EXPECT_EQ(archivos_actualizacion(), std::vector<std::string>{nombre_instalador("2.0.2")});
    EXPECT_EQ(prueba::leer_archivo(final), instalador);
    struct stat datos {};
    ASSERT_EQ(::stat(final.c_str(), &datos), 0);
    // Read and execute for the owner and no write for anyone. The mask 07777 also covers the
    // setuid, setgid and sticky bits, which must be clear.
    EXPECT_EQ(datos.st_mode & 07777, 0500u);
    {
        // The inner block keeps the slot locked only for these checks. Besides the version and
        // path, the slot holds an open file.
        auto& ranura = instalador_pendiente();
        std::lock_guard bloqueo(ranura.cerrojo);
        ASSERT_TRUE(ranura.contenido);
        EXPECT_EQ(ranura.contenido->version, "2.0.2");
        EXPECT_EQ(ranura.contenido->ruta, final);
        EXPECT_TRUE(ranura.contenido->archivo.abierto());
    }
    const auto cargas = eventos();
    // How many progress events come out depends on how the body arrives, so only the first and the
    // last are fixed. The assertion stops the test before front() and back() could be called on an
    // empty list.
    ASSERT_GE(cargas.size(), 3u);
    // Position 1 is just after the opening brace, so this also fixes the order of the keys:
    // estado, version, porcentaje.
    EXPECT_EQ(json_compacto(cargas.front()).find(R"("estado":"descargando","version":"2.0.2","porcentaje":0)"), 1u)
        << cargas.front();
    EXPECT_EQ(cargas.back()["estado"], "lista");
    EXPECT_EQ(cargas.back()["version"], "2.0.2");
    EXPECT_EQ(cargas.back()["porcentaje"], 100);
    EXPECT_NE(log().find("actualización 2.0.2 lista\n"), std::string::npos) << log();
    // The window is hidden: the player hears of it.
    const auto avisos = prueba::app_doble().notificaciones();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].titulo, "Launcher actualizado");
    EXPECT_EQ(avisos[0].cuerpo, "La versión 2.0.2 se instalará al cerrar el launcher.");
}

TEST_F(BuscarTest, ConLaVentanaVisibleNoAvisa) {
    plataforma::ParametrosVentana parametros;
    parametros.etiqueta = "principal";
    ASSERT_TRUE(prueba::app_doble().crear_ventana(parametros, {}));
    // Visibility decides only about the notice; the update itself still ends as "lista".
    prueba::app_doble().ventana_doble("principal")->fijar_visible(true);
    publicar("2.0.2", "instalador");
    EXPECT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(estado(), "lista");
    EXPECT_TRUE(prueba::app_doble().notificaciones().empty());
}

TEST_F(BuscarTest, LaVersionYaPreparadaNoSeDescargaOtraVezYUnaIgualOMenorLaDescarta) {
    publicar("2.0.2", "instalador 2.0.2");
    ASSERT_EQ(buscar(), std::nullopt);
    const auto final = carpeta_actualizacion() / nombre_instalador("2.0.2");

    // Clears the recorded events but not the server's requests. The counts of 1 below therefore
    // still belong to the first download and show that the second search asked for neither the
    // installer nor its signature.
    prueba::app_doble().reiniciar();
    EXPECT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(pedidas(nombre_instalador("2.0.2")), 1u);
    EXPECT_EQ(pedidas(nombre_instalador("2.0.2") + ".sig"), 1u);
    ASSERT_EQ(eventos().size(), 1u);
    EXPECT_EQ(json_compacto(eventos()[0]), R"({"estado":"lista","version":"2.0.2","porcentaje":100})");
    EXPECT_TRUE(std::filesystem::exists(final));

    // What the site publishes now rules over what was prepared before: each of these versions
    // gives "al-dia", removes the 2.0.2 file and empties the slot. That is why 2.0.2 has to be
    // published and fetched again in each round.
    for (const char* version : {"2.0.1", "2.0.0", "2.0.1-beta.9"}) {
        publicar("2.0.2", "instalador 2.0.2");
        ASSERT_EQ(buscar(), std::nullopt);
        publicar(version, "otro");
        EXPECT_EQ(buscar(), std::nullopt) << version;
        EXPECT_EQ(estado(), "al-dia") << version;
        EXPECT_FALSE(std::filesystem::exists(final)) << version;
        // Taken after the searches and released at the end of the round, so no search runs while
        // the test holds the slot.
        std::lock_guard bloqueo(instalador_pendiente().cerrojo);
        EXPECT_FALSE(instalador_pendiente().contenido) << version;
    }
}

TEST_F(BuscarTest, UnaBetaPosteriorALaVersionEnMarchaSeDescarga) {
    // The beta is published in the ordinary channel here, so being a beta is no reason for refusal
    // there; only its order against the running version counts.
    publicar("2.0.2-beta.1", "beta");
    EXPECT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(estado(), "lista");
}

TEST_F(BuscarTest, LasDescripcionesMalasFallanConSuTexto) {
    const std::string nombre = nombre_instalador("2.0.2");
    const std::string buena = descripcion("2.0.2", "x");
    // Changes the first match in a copy of the good description. The text searched for must be
    // present: otherwise find gives npos and replace throws, so a case that no longer fits the
    // description stops the test instead of passing unnoticed.
    const auto cambiar = [&](std::string_view de, std::string_view a) {
        std::string texto = buena;
        texto.replace(texto.find(de), de.size(), a);
        return texto;
    };
    // The cases follow the order of the checks: fields present, shape of the version, path, size.
    // 2^64 does not fit in 64 bits and counts as a missing field, while 2^64 - 1 fits and gets as
    // far as the size bound. The path must be exactly the installer name for the version read:
    // with a "version: 2.0.1" line put first, that one is taken and the path for 2.0.2 no longer
    // matches.
    const struct {
        const char* nombre;
        std::string texto;
        std::string fallo;
    } casos[] = {
        {"vacía", "", "latest.yml sin version, path, sha512 o size"},
        {"HTML", "<!doctype html><html><body>version: 2.0.2</body></html>", "latest.yml sin version, path, sha512 o size"},
        {"sin path", cambiar("path: ", "ruta: "), "latest.yml sin version, path, sha512 o size"},
        {"size sin sangría", cambiar("    size: 1", "size: 1"), "latest.yml sin version, path, sha512 o size"},
        {"size de 2^64", cambiar("size: 1", "size: 18446744073709551616"), "latest.yml sin version, path, sha512 o size"},
        {"size de veinte cifras que cabe", cambiar("size: 1", "size: 18446744073709551615"),
         "latest.yml dice que el instalador mide 18446744073709551615, más de 1073741824"},
        {"versión con v", cambiar("version: 2.0.2", "version: v2.0.2"), "versión rara en latest.yml: v2.0.2"},
        {"versión rc", cambiar("version: 2.0.2", "version: 2.0.2-rc.1"), "versión rara en latest.yml: 2.0.2-rc.1"},
        {"número de cinco cifras", cambiar("version: 2.0.2", "version: 12345.0.0"), "versión rara en latest.yml: 12345.0.0"},
        {"dos números", cambiar("version: 2.0.2", "version: 2.0"), "versión rara en latest.yml: 2.0"},
        {"cero inicial", descripcion("02.0.2", "x"), "versión no válida «02.0.2»: el número mayor empieza por cero"},
        {"path con ../", cambiar("path: ", "path: ../"), "latest.yml apunta a ../" + nombre},
        {"path con carpeta", cambiar("path: ", "path: sub/"), "latest.yml apunta a sub/" + nombre},
        {"path de otra versión", cambiar("path: " + nombre, "path: " + nombre_instalador("2.0.3")),
         "latest.yml apunta a " + nombre_instalador("2.0.3")},
        {"segunda línea version", "version: 2.0.1\n" + buena, "latest.yml apunta a " + nombre},
        // Past the bound of a reply kept in memory: the transfer ends as a failure.
        {"10 MB de texto", std::string(10 << 20, 'y'), "la respuesta es demasiado grande"},
    };
    // The installer exists on the site, so a failure in the loop comes from the description and
    // not from a missing file.
    descargas.escribir(nombre, "x");
    for (const auto& caso : casos) {
        responder_yml(caso.texto);
        EXPECT_EQ(buscar(), caso.fallo) << caso.nombre;
    }
    // With an error status the body is not read as a description; the text is the file name and
    // the status.
    web.responder("/descargas/latest.yml", 404, Json{{"error", "no"}});
    EXPECT_EQ(buscar(), "latest.yml: 404 Not Found");
}

TEST_F(BuscarTest, LaDescargaSeCompruebaEnOrdenYNoDejaNadaSinVerificar) {
    const std::string nombre = nombre_instalador("2.0.2");
    const prueba::ParEd25519 otra;
    // Each case passes the checks before the one it aims at. A body of 500 bytes is known to be
    // short only when it ends, so its text gives both sizes; a body of 1001 is refused for passing
    // 1000, without a total. "bbb" has the length of "aaa", which leaves the sum as the only
    // difference.
    const struct {
        const char* nombre;
        std::string instalador;  // what the site serves
        std::string yml;         // empty: the right description for it
        std::string fallo;
    } casos[] = {
        {"acaba antes", std::string(500, 'a'), descripcion("2.0.2", std::string(1000, 'a')), "el instalador mide 500, no 1000"},
        {"trae de más", std::string(1001, 'a'), descripcion("2.0.2", std::string(1000, 'a')),
         "el instalador mide más de lo que dice el .yml"},
        {"size 0 y un byte", "a", descripcion("2.0.2", "a", "0"), "el instalador mide más de lo que dice el .yml"},
        {"otra suma", "bbb", descripcion("2.0.2", "aaa"), "el instalador no suma lo que dice el .yml"},
        // Changed after signing, with a description that matches the change: only the
        // signature refuses it.
        {"cambiado con su suma", "instalador cambiado", descripcion("2.0.2", "instalador cambiado"),
         "la firma no es de Toravel Kelvane"},
    };
    for (const auto& caso : casos) {
        // Publishing comes first because it writes the signature of the original. The next two
        // lines replace the installer and the description but leave that signature in place, which
        // is what the last case needs.
        descargas.publicar("2.0.2", "instalador original", clave);
        descargas.escribir(nombre, caso.instalador);
        descargas.escribir("latest.yml", caso.yml);
        EXPECT_EQ(buscar(), caso.fallo) << caso.nombre;
        EXPECT_EQ(archivos_actualizacion(), std::vector<std::string>{}) << caso.nombre;
        std::lock_guard bloqueo(instalador_pendiente().cerrojo);
        EXPECT_FALSE(instalador_pendiente().contenido) << caso.nombre;
    }
    // Changed on disk after its signature was checked: the second reading refuses it.
    const auto parcial = carpeta_actualizacion() / (nombre + ".parcial");
    // The hook runs when the signature is requested, with the download already in the .parcial
    // file. The new text has the same length and differs in one character (0 for o), so a look at
    // the size would not notice it; the contents have to be read again.
    web.al_pedir("/descargas/" + nombre + ".sig", [&] { prueba::escribir_archivo(parcial, "instalador 0riginal"); });
    descargas.publicar("2.0.2", "instalador original", clave);
    EXPECT_EQ(buscar(), "el instalador ha cambiado después de comprobarlo");
    EXPECT_EQ(archivos_actualizacion(), std::vector<std::string>{});
    EXPECT_FALSE(instalador_pendiente().contenido);
    web.reiniciar();

    // Size and sum are right here, and the signature is a valid one made with another key pair.
    descargas.publicar("2.0.2", "instalador", otra);
    EXPECT_EQ(buscar(), "la firma no es de Toravel Kelvane");
    std::filesystem::remove(descargas.ruta() / nombre);
    EXPECT_EQ(buscar(), nombre + ": 404 Not Found");
}

// Another program of the user writes into the in-memory copy through /proc while it is
// made. What lands before the seal is in the bytes that are hashed: the check refuses the
// installer, or what is held (and would run) is exactly the signed installer.
TEST_F(BuscarTest, QuienEscribeEnLaCopiaEnMemoriaNoCambiaLoQueArranca) {
    // 64 MiB make the copy last long enough for the other thread to find it. The pattern starts
    // with byte 7, so the 0xF0 written at offset 0 is a real change to the content.
    std::string instalador(64u << 20, '\0');
    for (std::size_t i = 0; i < instalador.size(); ++i) instalador[i] = static_cast<char>(i * 131 + 7);
    publicar("2.0.2", instalador);
    std::atomic<bool> parar{false};
    std::atomic<long> escritas{0};
    std::thread escritor([&] {
        int fd = -1;
        while (!parar && fd < 0) {
            // Both threads share the process, so its own descriptor list includes the copy. A
            // descriptor may close between the listing and the reading of its link; the error code
            // turns that into an empty path, and the search goes on.
            for (const auto& entrada : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
                if (std::filesystem::read_symlink(entrada.path(), error).string().starts_with("/memfd:instalador")) {
                    // Opening through /proc makes a separate open file with write access to the
                    // same memory, without touching the descriptor the updater uses.
                    fd = ::open(entrada.path().c_str(), O_WRONLY | O_CLOEXEC);
                    break;
                }
            }
        }
        // If no copy was found, fd is still -1 and fstat ends the loop below. A size of 0 means
        // that nothing has been copied yet, so the writer waits for the first bytes before it
        // changes them.
        struct stat datos {};
        // Behind the copy as it goes, until the seal refuses the write.
        while (!parar && ::fstat(fd, &datos) == 0)
            if (datos.st_size > 0) {
                // Once the copy is sealed against writing, pwrite fails and the loop ends.
                if (::pwrite(fd, "\xF0", 1, 0) != 1) break;
                ++escritas;
            }
        if (fd >= 0) ::close(fd);
    });
    const auto fallo = buscar();
    // Has to come before join: a writer that never found the copy leaves its loop only through
    // this flag.
    parar = true;
    escritor.join();
    // Without at least one write that landed, either result below would prove nothing.
    EXPECT_GT(escritas.load(), 0) << "el escritor no llegó a la copia";
    // Timing decides which of the two results comes out, and both are right: a refusal, or a held
    // copy equal to what was signed.
    if (fallo) {
        EXPECT_EQ(*fallo, "el instalador ha cambiado después de comprobarlo");
        return;
    }
    std::lock_guard bloqueo(instalador_pendiente().cerrojo);
    ASSERT_TRUE(instalador_pendiente().contenido);
    // One byte more than expected, so that a longer copy shows up as a different length. pread
    // takes its own offset and leaves the position of the held descriptor alone.
    std::string retenido(instalador.size() + 1, '\0');
    const auto leidos = ::pread(instalador_pendiente().contenido->archivo.descriptor(), retenido.data(), retenido.size(), 0);
    // A failed read gives -1, which becomes an empty string and fails the comparison; cast
    // directly, it would ask for an enormous size.
    retenido.resize(static_cast<std::size_t>(std::max<ssize_t>(leidos, 0)));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 64 MiB.
    EXPECT_TRUE(retenido == instalador) << "lo retenido no es el instalador firmado";
}

TEST_F(BuscarTest, UnTamanoDesmesuradoOSinSitioEnElDiscoNoPideElInstalador) {
    const std::string nombre = nombre_instalador("2.0.2");
    constexpr std::uint64_t tope = std::uint64_t{1} << 30;
    // Both limits are inclusive. A size of exactly 2^30 with 2^30 free is let through and the
    // installer is requested, while 2^30 + 1 is refused although four times the bound is free.
    // With 1000 declared and 999 free, the search ends before any request for the installer.
    const struct {
        const char* nombre;
        std::string tamano;
        Resultado<std::uint64_t> libre;
        std::string fallo;
        std::size_t pedido;  // requests of the installer
    } casos[] = {
        {"uno más que el tope", std::to_string(tope + 1), tope * 4,
         "latest.yml dice que el instalador mide 1073741825, más de 1073741824", 0},
        {"el mayor de 64 bits", "18446744073709551615", std::uint64_t{1} << 62,
         "latest.yml dice que el instalador mide 18446744073709551615, más de 1073741824", 0},
        {"el tope cabe: la descarga empieza", std::to_string(tope), tope, "el instalador mide 1, no 1073741824", 1},
        {"un byte menos libre de lo que dice", "1000", std::uint64_t{999}, "No space left on device", 0},
        {"disco que no responde", "1000", Fallo{"Input/output error"}, "Input/output error", 0},
    };
    descargas.publicar("2.0.2", "x", clave);
    for (const auto& caso : casos) {
        // Forgets the requests of the case before, so that pedido is the count for this case
        // alone.
        web.reiniciar();
        web.servir_descargas(descargas.ruta());
        descargas.escribir("latest.yml", descripcion("2.0.2", "x", caso.tamano));
        auto con_disco = opciones();
        std::vector<std::filesystem::path> preguntadas;
        // Stands in for the real question to the disk and notes which folder was asked about. It
        // refers to locals of this round, which outlive the search because ejecutar returns only
        // with its result.
        con_disco.espacio_libre = [&](const std::filesystem::path& carpeta) {
            preguntadas.push_back(carpeta);
            return caso.libre;
        };
        EXPECT_EQ(prueba::fallo_de(prueba::ejecutar(buscar_actualizacion(con_disco))), caso.fallo) << caso.nombre;
        EXPECT_EQ(pedidas(nombre), caso.pedido) << caso.nombre;
        EXPECT_EQ(archivos_actualizacion(), std::vector<std::string>{}) << caso.nombre;
        // The bound needs no question to the disk.
        const bool sobre_el_tope = caso.fallo.find("más de 1073741824") != std::string::npos;
        EXPECT_EQ(preguntadas.size(), sobre_el_tope ? 0u : 1u) << caso.nombre;
        if (!preguntadas.empty()) {
            EXPECT_EQ(preguntadas[0], carpeta_actualizacion()) << caso.nombre;
        }
    }
}

TEST(EspacioLibre, DelDiscoDeLaCarpetaOElErrorDelSistema) {
    prueba::CarpetaTemporal carpeta;
    const auto libre = plataforma::espacio_libre(carpeta.ruta());
    ASSERT_TRUE(libre) << libre.fallo();
    EXPECT_GT(*libre, 0u);
    // Other programs write meanwhile: the same disk, not the same byte.
    EXPECT_LE(*libre, std::filesystem::space(carpeta.ruta()).capacity);
    const auto sin_carpeta = plataforma::espacio_libre(carpeta.ruta() / "no-existe");
    ASSERT_FALSE(sin_carpeta);
    EXPECT_EQ(sin_carpeta.fallo(), "No such file or directory");
}

TEST_F(BuscarTest, TamanoCeroConCuerpoVacioPasa) {
    // Zero bytes declared and zero received agree, so an empty installer with a valid signature is
    // accepted; a single byte against a declared 0 is refused in the table of downloads above.
    publicar("2.0.2", "");
    EXPECT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(estado(), "lista");
}

TEST_F(BuscarTest, ElProgresoSaleSoloCuandoCambiaElPorcentaje) {
    const struct {
        const char* nombre;
        std::size_t trozo;
        std::chrono::milliseconds pausa;
    } casos[] = {
        {"diez trozos de cien: cada decena una vez", 100, 40ms},
        // A tenth of a point each: most pieces leave the percentage as it was.
        {"mil trozos de un byte", 1, 1ms},
    };
    for (const auto& caso : casos) {
        // Without this the second case would find 2.0.2 already prepared and download nothing, so
        // there would be no progress to look at.
        descartar_instalador();
        prueba::app_doble().reiniciar();
        servir_a_trozos(std::string(1000, 'z'), caso.trozo, caso.pausa);
        ASSERT_EQ(buscar(), std::nullopt) << caso.nombre;
        std::vector<int> porcentajes;
        for (const auto& carga : eventos())
            if (carga["estado"] == "descargando") porcentajes.push_back(carga["porcentaje"].get<int>());
        // Each piece is 100 of 1000 bytes, ten points, and the pause of 40 ms keeps the pieces
        // apart, so the full list can be fixed.
        if (caso.trozo == 100) {
            EXPECT_EQ(porcentajes, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100})) << caso.nombre;
            continue;
        }
        // Single bytes may arrive joined together, so the exact steps are not known; only the two
        // ends and the rise between them are checked.
        ASSERT_GE(porcentajes.size(), 2u) << caso.nombre;
        EXPECT_EQ(porcentajes.front(), 0) << caso.nombre;
        EXPECT_EQ(porcentajes.back(), 100) << caso.nombre;
        // Looks for a neighbour pair whose first value is greater than or equal to the second.
        // Finding none means that the list rises strictly, with no percentage repeated.
        EXPECT_TRUE(std::adjacent_find(porcentajes.begin(), porcentajes.end(), std::greater_equal<>()) ==
                    porcentajes.end())
            << caso.nombre << ": " << json_compacto(Json(porcentajes));
    }
}

TEST_F(BuscarTest, UnServidorLentoDeUnByteCadaVezLlegaAlFinal) {
    // 300 pieces with 2 ms between them take about 0.6 s in all. A download that keeps moving,
    // however little each time, must not be taken for a stopped one.
    servir_a_trozos(std::string(300, 'q'), 1, 2ms);
    EXPECT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(estado(), "lista");
}

TEST_F(BuscarTest, UnaDescargaParadaSeCortaTambienSiNoLlegaNiLaCabecera) {
    const std::string instalador(1000, 'p');
    publicar("2.0.2", instalador);
    prueba::RespuestaPrueba a_medias{200, instalador, "application/octet-stream"};
    a_medias.cortar_cuerpo = true;
    prueba::RespuestaPrueba muda;
    muda.colgar = true;
    auto opciones_cortas = opciones();
    // The same limit covers the wait for the header and the wait between pieces, which is why both
    // cases end with the same text.
    opciones_cortas.espera_pieza = 600ms;
    for (const auto& [nombre, respuesta] : {std::pair{"a medias", a_medias}, std::pair{"sin cabecera", muda}}) {
        web.responder("/descargas/" + nombre_instalador("2.0.2"), respuesta);
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_EQ(prueba::fallo_de(prueba::ejecutar(buscar_actualizacion(opciones_cortas))), "la descarga se ha parado") << nombre;
        // Far above the 600 ms limit to leave room for a slow machine, yet short enough to show
        // that the search does not hang.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s) << nombre;
        EXPECT_EQ(archivos_actualizacion(), std::vector<std::string>{}) << nombre;
    }
}

TEST_F(BuscarTest, ElTokenSoloViajaEnElCanalBeta) {
    // Gives the header of the last request for that path. With no request it returns a text
    // instead of nullopt; otherwise a check for "no authorisation" would also pass when nothing
    // had been asked for.
    const auto autorizacion = [&](std::string_view ruta) {
        const auto vistas = web.peticiones(ruta);
        return vistas.empty() ? std::optional<std::string>("sin petición") : vistas.back().cabecera("Authorization");
    };
    const std::string nombre = nombre_instalador("2.0.2-beta.1");
    const std::string bearer = "Bearer " + prueba::token_prueba;
    guardar_sesion(prueba::token_prueba);

    // Not a tester: the latest channel, even with the setting on and a session stored.
    guardar_ajustes(Json{{"versionesPrueba", true}});
    descargas.publicar("2.0.2", "estable", clave);
    ASSERT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/latest.yml"), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/" + nombre_instalador("2.0.2")), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/" + nombre_instalador("2.0.2") + ".sig"), std::nullopt);

    // The handle is a temporary and is gone at the end of this statement, so the search below does
    // not run while the test holds it.
    bloquear_estado_datos()->cuenta = Json{{"usuario", true}, {"area", {{"tester", true}}}};
    descargas.publicar("2.0.2-beta.1", "beta", clave, "beta");
    web.reiniciar();
    // 2.0.2-beta.1 sorts below the 2.0.2 prepared just before and is downloaded all the same: what
    // is already prepared does not act as a lower limit.
    ASSERT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(web.peticiones("/descargas/latest.yml").size(), 0u);
    EXPECT_EQ(autorizacion("/descargas/beta.yml"), bearer);
    EXPECT_EQ(autorizacion("/descargas/" + nombre), bearer);
    EXPECT_EQ(autorizacion("/descargas/" + nombre + ".sig"), bearer);

    // A tester without a session sends no authorisation at all.
    guardar_sesion(std::nullopt);
    // The beta is already prepared, so without this the installer would not be requested again and
    // the check on its header would see no request.
    descartar_instalador();
    web.reiniciar();
    ASSERT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/beta.yml"), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/" + nombre), std::nullopt);

    // The tester turns the setting off: back to latest, no token.
    guardar_sesion(prueba::token_prueba);
    guardar_ajustes(Json{{"versionesPrueba", false}});
    web.reiniciar();
    ASSERT_EQ(buscar(), std::nullopt);
    EXPECT_EQ(autorizacion("/descargas/latest.yml"), std::nullopt);
}

}  // namespace
}  // namespace tkvl

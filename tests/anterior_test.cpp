// Taking over from the previous build, on temporary folders and the registry stand-in.
#include "aplicacion/anterior.hpp"

#include "compartido/sesion.hpp"
#include "nucleo/comun.hpp"
#include "plataforma/proteccion.hpp"
#include "plataforma/registro.hpp"
#include "soporte/entorno.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace tkvl {
namespace {

namespace fs = std::filesystem;
using plataforma::RaizRegistro;
using Mensajes = std::vector<std::string>;

const std::string fallo_sesion = "la sesión de Electron no se ha podido leer: habrá que entrar otra vez";
const std::string sesion_pasada = "sesión de Discord pasada desde Electron";
const std::string token_40 = "tok3n-de-electron-0123456789abcdefghijkl";
const std::string clave_desinstalar =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\8c2e47d1-3a90-5b64-9e1f-04d7a6b3c952";
const std::string clave_instalacion = "Software\\8c2e47d1-3a90-5b64-9e1f-04d7a6b3c952";

// The messages of launcher.log, without time and version.
Mensajes mensajes_log() {
    Mensajes mensajes;
    std::istringstream lineas(prueba::leer_archivo(carpeta_datos() / "launcher.log"));
    for (std::string linea; std::getline(lineas, linea);) {
        const auto primer = linea.find(' ');
        mensajes.push_back(linea.substr(linea.find(' ', primer + 1) + 1));
    }
    return mensajes;
}

std::string base64(std::string_view bytes) {
    std::string texto(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return texto;
}

std::string cadena(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The previous build's protected form: "v10", nonce, AES-256-GCM ciphertext and tag,
// under a key kept in Local State as Base64 of "DPAPI" and the protected key.
struct Protegido {
    std::string clave = std::string(32, '\0');
    std::string nonce = std::string(12, '\0');
    Protegido() {
        RAND_bytes(reinterpret_cast<unsigned char*>(clave.data()), 32);
        RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 12);
    }
    std::string local_state(std::string_view prefijo = "DPAPI", std::string_view clave_guardada = {}) const {
        const std::string_view bytes = clave_guardada.empty() ? std::string_view(clave) : clave_guardada;
        const auto protegida = plataforma::proteger_datos(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return json_compacto(Json{{"os_crypt", {{"encrypted_key", base64(std::string(prefijo) + cadena(*protegida))}}}});
    }
    std::string sesion_bin(std::string_view token) const {
        std::string cifrado(token.size() + 16, '\0');
        auto* ctx = EVP_CIPHER_CTX_new();
        int largo = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(clave.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data()));
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cifrado.data()), &largo,
                          reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cifrado.data()) + largo, &largo);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, cifrado.data() + token.size());
        EVP_CIPHER_CTX_free(ctx);
        return "v10" + nonce + cifrado;
    }
};

TEST(ImportarSesionVieja, Casos) {
    const Protegido p;
    const auto escribir = [](std::string_view nombre, std::string_view contenido) {
        prueba::escribir_archivo(carpeta_datos() / std::string(nombre), contenido);
    };
    // Local State is made inside each case's folders: its key belongs to that test user.
    const auto protegido_con = [&](std::function<std::string()> local_state, std::string sesion) {
        return [=] {
            escribir("Local State", local_state());
            escribir("sesion.bin", sesion);
        };
    };
    const auto estado_local = [&](std::string prefijo = "DPAPI", std::string clave = {}) {
        return [=, &p] { return p.local_state(prefijo, clave); };
    };
    const auto texto = [](std::string valor) { return [=] { return valor; }; };
    std::string etiqueta_mala = p.sesion_bin(token_40);
    etiqueta_mala.back() ^= 1;
    const std::string v10_corto = "v10" + std::string(28, 'x');

    const struct {
        const char* nombre;
        std::function<void()> preparar;
        std::optional<std::string> sesion_actual;
        std::optional<std::string> sesion_final;
        Mensajes log;
    } casos[] = {
        {"sin sesion.bin", [] {}, std::nullopt, std::nullopt, {}},
        {"token plano", [&] { escribir("sesion.bin", token_40); }, std::nullopt, token_40, {sesion_pasada}},
        {"token plano con salto de línea", [&] { escribir("sesion.bin", token_40 + "\n"); }, std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"token plano con blanco", [&] { escribir("sesion.bin", "tok en-de-electron-0123456789"); }, std::nullopt,
         std::nullopt, {fallo_sesion}},
        {"token plano de 20", [&] { escribir("sesion.bin", token_40.substr(0, 20)); }, std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"31 bytes con v10 se leen como texto plano", [&] { escribir("sesion.bin", v10_corto); }, std::nullopt,
         v10_corto, {sesion_pasada}},
        {"protegido bueno", protegido_con(estado_local(), p.sesion_bin(token_40)), std::nullopt, token_40,
         {sesion_pasada}},
        {"protegido con espacios y acentos", protegido_con(estado_local(), p.sesion_bin("sesión con blancos y más")),
         std::nullopt, "sesión con blancos y más", {sesion_pasada}},
        // It would reach the site as another token, or end the request header.
        {"protegido con un blanco al final", protegido_con(estado_local(), p.sesion_bin(token_40 + " ")), std::nullopt,
         std::nullopt, {fallo_sesion}},
        {"protegido con CR LF", protegido_con(estado_local(), p.sesion_bin(token_40 + "\r\nX: y")), std::nullopt,
         std::nullopt, {fallo_sesion}},
        {"etiqueta que no verifica", protegido_con(estado_local(), etiqueta_mala), std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"clave sin DPAPI", protegido_con(estado_local("DPAP"), p.sesion_bin(token_40)), std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"clave de 31 bytes", protegido_con(estado_local("DPAPI", p.clave.substr(1)), p.sesion_bin(token_40)),
         std::nullopt, std::nullopt, {fallo_sesion}},
        {"Base64 roto", protegido_con(texto(R"({"os_crypt":{"encrypted_key":"RFBBUEk*"}})"), p.sesion_bin(token_40)),
         std::nullopt, std::nullopt, {fallo_sesion}},
        {"clave que no es texto", protegido_con(texto(R"({"os_crypt":{"encrypted_key":5}})"), p.sesion_bin(token_40)),
         std::nullopt, std::nullopt, {fallo_sesion}},
        {"Local State no es JSON", protegido_con(texto("{os_crypt"), p.sesion_bin(token_40)), std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"sin Local State", [&] { escribir("sesion.bin", p.sesion_bin(token_40)); }, std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"Local State es una carpeta",
         [&] {
             fs::create_directories(carpeta_datos() / "Local State");
             escribir("sesion.bin", p.sesion_bin(token_40));
         },
         std::nullopt, std::nullopt, {fallo_sesion}},
        {"protegido demasiado corto", protegido_con(estado_local(), p.sesion_bin(std::string(13, 'z'))), std::nullopt,
         std::nullopt, {fallo_sesion}},
        {"sesion.bin es una carpeta", [&] { escribir("sesion.bin/dentro", "x"); }, std::nullopt, std::nullopt,
         {fallo_sesion}},
        {"ya hay una sesión: se queda", [&] { escribir("sesion.bin", token_40); }, "sesion-actual-0123456789",
         "sesion-actual-0123456789", {}},
    };
    for (const auto& caso : casos) {
        prueba::EntornoPrueba entorno;
        if (caso.sesion_actual) guardar_sesion(*caso.sesion_actual);
        caso.preparar();
        importar_sesion_vieja();
        EXPECT_EQ(leer_sesion(), caso.sesion_final) << caso.nombre;
        EXPECT_EQ(mensajes_log(), caso.log) << caso.nombre;
        // A folder in its place is not a file to delete: it stays, and is tried again.
        const bool carpeta = fs::is_directory(ruta_sesion_vieja());
        EXPECT_EQ(fs::exists(ruta_sesion_vieja()), carpeta) << caso.nombre;
        if (carpeta) continue;
        // A second start finds nothing to do and says nothing.
        importar_sesion_vieja();
        EXPECT_EQ(mensajes_log(), caso.log) << caso.nombre;
    }
}

TEST(BorrarRestosViejos, BorraLosNombresYNuncaSigueEnlaces) {
    const auto& nombres = restos_viejos;
    // The links below stand in the place of leftovers: the names must be among them.
    for (const auto nombre : {"Cache", "Session Storage", "lockfile", "DIPS"})
        ASSERT_NE(std::ranges::find(nombres, nombre), nombres.end()) << nombre;
    prueba::EntornoPrueba entorno;
    const auto datos = carpeta_datos();
    const auto fuera = entorno.raiz() / "fuera";
    prueba::escribir_archivo(fuera / "importante.txt", "no se borra");
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        if (i % 2 == 0) prueba::escribir_archivo(datos / nombres[i] / "sub" / "archivo", "x");
        else prueba::escribir_archivo(datos / nombres[i], "x");
    }
    // Links in the leftovers' place and inside them point out of the data folder.
    fs::remove_all(datos / "Cache");
    fs::create_directory_symlink(fuera, datos / "Cache");
    fs::create_directory_symlink(fuera, datos / "Session Storage" / "enlace");
    fs::remove(datos / "lockfile");
    fs::create_symlink(fuera / "importante.txt", datos / "lockfile");
    prueba::escribir_archivo(carpeta_local() / "toravel-kelvane-launcher-updater" / "instalador.exe", "x");
    prueba::escribir_archivo(datos / "ajustes.json", "{}");

    borrar_restos_viejos();
    for (const auto& nombre : nombres) {
        std::error_code error;
        EXPECT_FALSE(fs::exists(fs::symlink_status(datos / nombre, error))) << nombre;
    }
    EXPECT_FALSE(fs::exists(carpeta_local() / "toravel-kelvane-launcher-updater"));
    EXPECT_EQ(prueba::leer_archivo(fuera / "importante.txt"), "no se borra");
    EXPECT_TRUE(fs::exists(datos / "ajustes.json"));
    EXPECT_EQ(mensajes_log(), Mensajes{"restos de Electron borrados (" + std::to_string(nombres.size() + 1) + ")"});

    borrar_restos_viejos();
    EXPECT_EQ(mensajes_log(), Mensajes{"restos de Electron borrados (" + std::to_string(nombres.size() + 1) + ")"});

    // Only what is there counts.
    prueba::escribir_archivo(datos / "DIPS", "x");
    borrar_restos_viejos();
    EXPECT_EQ(mensajes_log().back(), "restos de Electron borrados (1)");
}

TEST(BorrarEntradaVieja, Casos) {
    const auto escribir = [](const std::string& clave, std::string_view nombre, std::string_view valor) {
        ASSERT_TRUE((*plataforma::abrir_clave(RaizRegistro::usuario, clave, true))->escribir_texto(nombre, valor));
    };
    const auto existe = [](const std::string& clave) {
        return plataforma::abrir_clave(RaizRegistro::usuario, clave, false).ok();
    };
    const std::string borrada = "entrada vieja de Electron en Aplicaciones borrada";
    enum Instalacion { sin_valor, carpeta_vacia, con_exe };
    const struct {
        const char* nombre;
        bool entrada;
        std::optional<std::string> nombre_visible;
        Instalacion instalacion;
        bool se_queda;
        Mensajes log;
    } casos[] = {
        {"sin entrada", false, std::nullopt, con_exe, false, {}},
        {"sigue instalada", true, "Toravel Kelvane 1.4.2", con_exe, true,
         {"sigue instalada la versión de Electron (Toravel Kelvane 1.4.2): no se toca"}},
        {"sigue instalada sin DisplayName", true, std::nullopt, con_exe, true,
         {"sigue instalada la versión de Electron (): no se toca"}},
        {"sin InstallLocation", true, "Toravel Kelvane", sin_valor, false, {borrada}},
        {"InstallLocation vacía", true, "Toravel Kelvane", carpeta_vacia, false, {borrada}},
    };
    for (const auto& caso : casos) {
        prueba::EntornoPrueba entorno;
        const auto programa = entorno.raiz() / "programa";
        fs::create_directories(programa);
        if (caso.instalacion == con_exe) prueba::escribir_archivo(programa / "Toravel Kelvane.exe", "MZ");
        if (caso.entrada) {
            escribir(clave_desinstalar, "UninstallString", "x");
            if (caso.nombre_visible) escribir(clave_desinstalar, "DisplayName", *caso.nombre_visible);
            escribir(clave_desinstalar + "\\Hija", "x", "y");
        }
        escribir(clave_instalacion, "Otro", "valor");
        if (caso.instalacion != sin_valor) escribir(clave_instalacion, "InstallLocation", programa.string());

        borrar_entrada_vieja();
        EXPECT_EQ(mensajes_log(), caso.log) << caso.nombre;
        EXPECT_EQ(existe(clave_desinstalar), caso.entrada && caso.se_queda) << caso.nombre;
        EXPECT_EQ(existe(clave_instalacion), !caso.entrada || caso.se_queda) << caso.nombre;
        EXPECT_TRUE(fs::exists(programa)) << caso.nombre;
    }
}

}  // namespace
}  // namespace tkvl

#include "juego/conectar.hpp"

#include "compartido/api.hpp"
#include "compartido/fivem.hpp"
#include "juego/vigilante.hpp"
#include "nucleo/ajustes.hpp"
#include "aplicacion/bandeja.hpp"
#include "nucleo/comun.hpp"
#include "interfaz/comandos.hpp"
#include "plataforma/asociacion.hpp"
#include "plataforma/sistema.hpp"
#include "soporte/app_doble.hpp"
#include "soporte/ejecutables.hpp"
#include "soporte/entorno.hpp"
#include "soporte/estado_prueba.hpp"
#include "soporte/llamadas.hpp"
#include "soporte/tuberias.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <future>
#include <sstream>
#include <thread>

namespace tkvl {
namespace {

using namespace std::chrono_literals;
using prueba::escribir_archivo;
using prueba::leer_archivo;
namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

const std::string sin_direccion = "No sabemos a qué dirección conectar. Prueba en un rato.";
const std::string sin_fivem = "No encontramos FiveM en este ordenador. Instálalo primero.";
const std::string abriendose = "FiveM ya se está abriendo. Espera un momento.";
const std::string no_abre = "Windows no ha podido abrir FiveM.";

// Kills processes of three names, but just those whose path also matches, waits up to 4,000 ms for
// each and prints its name. Errors are swallowed, so a process that has already gone does not stop
// the rest.
const std::string guion_limpieza_esperado =
    R"($ErrorActionPreference = 'SilentlyContinue'; Get-Process -Name Launcher, LauncherPatcher, SocialClubHelper | Where-Object { $_.Path -match 'Rockstar Games|\\FiveM\\' } | ForEach-Object { try { $_.Kill(); [void]$_.WaitForExit(4000); $_.Name } catch {} })";
// Makes a shortcut in the TEMP folder and has Explorer open it. The program's path and arguments
// come from environment variables, so the script's text stays the same for any path and can be
// compared whole.
const std::string guion_acceso_esperado =
    R"($ErrorActionPreference = 'Stop'; $l = Join-Path $env:TEMP 'tkvl-fivem.lnk'; $k = (New-Object -ComObject WScript.Shell).CreateShortcut($l); $k.TargetPath = $env:TKVL_FIVEM; $k.Arguments = $env:TKVL_ARGUMENTOS; $k.WorkingDirectory = Split-Path $env:TKVL_FIVEM; $k.Save(); Start-Process (Join-Path $env:SystemRoot 'explorer.exe') -ArgumentList ('"' + $l + '"'))";

// Looks every 10 ms until the condition holds or the limit passes. The first look comes at once,
// and the one after the loop counts a change made during the last sleep.
template <class F>
bool esperar_que(F condicion, std::chrono::milliseconds limite = 5s) {
    for (const auto fin = Reloj::now() + limite; Reloj::now() < fin; std::this_thread::sleep_for(10ms))
        if (condicion()) return true;
    return condicion();
}

// A fake FiveM registered as the desktop's handler of fivem:// links in private XDG
// folders; it writes down every link it is given. GIO follows the folders' changes, so
// a test can take the registration away.
class ManejadorFivem : public ::testing::Environment {
public:
    void SetUp() override {
        carpeta_ = std::make_unique<prueba::CarpetaTemporal>();
        // The two _DIRS variables are replaced as well, or handlers installed on the machine could
        // be found once this one is taken away.
        for (const char* nombre : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            fs::create_directories(carpeta_->ruta() / nombre);
            variables_.push_back(
                std::make_unique<prueba::VariableTemporal>(nombre, (carpeta_->ruta() / nombre).string()));
        }
        // Its process id, group and session (fields 1, 5 and 6 of its stat), then the link.
        escribir_archivo(programa(), "#!/bin/sh\ncut -d' ' -f1,5,6 /proc/$$/stat > '" + sesion().string() +
                                         "'\nprintf '%s\\n' \"$1\" >> '" + enlaces().string() + "'\n");
        fs::permissions(programa(), fs::perms::owner_all);
        registrar(true);
    }
    void TearDown() override {
        variables_.clear();
        carpeta_.reset();
    }
    // The parent of the XDG_CONFIG_HOME folder is the temporary folder itself, so this holds from
    // SetUp to TearDown and needs no object.
    static fs::path raiz() { return fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path(); }
    static fs::path programa() { return raiz() / "fivem-falso"; }
    static fs::path enlaces() { return raiz() / "enlaces.txt"; }
    static fs::path sesion() { return raiz() / "sesion.txt"; }
    static fs::path escritorio() { return raiz() / "XDG_DATA_HOME" / "applications" / "fivem-prueba.desktop"; }
    static fs::path asociaciones() { return raiz() / "XDG_CONFIG_HOME" / "mimeapps.list"; }

    // Writes or removes both the desktop entry and its place as default, then waits until the
    // lookup agrees, because the change is noticed with a delay. The ASSERT leaves just this
    // function on failure; the caller goes on.
    static void registrar(bool si) {
        if (si) {
            escribir_archivo(escritorio(), "[Desktop Entry]\nType=Application\nName=FiveM\nExec=" + programa().string() +
                                               " %u\nMimeType=x-scheme-handler/fivem;\n");
            escribir_archivo(asociaciones(), "[Default Applications]\nx-scheme-handler/fivem=fivem-prueba.desktop\n");
        } else {
            fs::remove(escritorio());
            fs::remove(asociaciones());
        }
        ASSERT_TRUE(esperar_que([&] {
            return plataforma::consultar_asociacion("fivem", plataforma::DatoAsociacion::nombre).has_value() == si;
        }));
    }
    // The links opened so far, and forgets them.
    static std::vector<std::string> abiertos() {
        std::vector<std::string> lista;
        std::string texto = leer_archivo(enlaces());
        fs::remove(enlaces());
        for (std::size_t inicio = 0, fin; (fin = texto.find('\n', inicio)) != std::string::npos; inicio = fin + 1)
            lista.push_back(texto.substr(inicio, fin - inicio));
        return lista;
    }
    // Gives the link when exactly one was opened; none within 5 s and more than one both give
    // nullopt.
    static std::optional<std::string> esperar_enlace() {
        if (!esperar_que([] { return fs::exists(enlaces()); })) return std::nullopt;
        // Time for the line to be completed and for an unwanted second link to show up.
        std::this_thread::sleep_for(50ms);
        auto lista = abiertos();
        if (lista.size() != 1) return std::nullopt;
        return lista.front();
    }

private:
    std::unique_ptr<prueba::CarpetaTemporal> carpeta_;
    std::vector<std::unique_ptr<prueba::VariableTemporal>> variables_;
};
// Registered while globals are set up, before the tests run. GoogleTest owns the object and
// deletes it, so nothing here may.
const auto* const manejador = ::testing::AddGlobalTestEnvironment(new ManejadorFivem);

Json llamar_conectar() { return prueba::ejecutar(conectar()); }

Json fallo(const std::string& error) { return Json{{"ok", false}, {"error", error}}; }
Json bien(bool pruebas) { return Json{{"ok", true}, {"pruebas", pruebas}}; }

// Gives each test its own folders and fakes, and puts back the state that lives as long as the
// process: the app double, the data, the last start and the watcher.
class ConectarTest : public ::testing::Test {
protected:
    void SetUp() override {
        doble.reiniciar();
        prueba::reiniciar_estado_datos();
        reiniciar_conectar();
        // Short intervals, so the pauses of 60 to 200 ms in the tests cover several passes of the
        // watcher.
        fijar_ritmo_vigilante({20ms, 60'000, 50ms});
        // The clean-up gets 2 s and the developer launch 1 s; the tests with a hanging PowerShell
        // measure against these.
        fijar_limites_conectar({2s, 1s});
        fs::remove(ManejadorFivem::enlaces());
        // Not running unless a test says so.
        bin.escribir("tasklist", "exit 0");
        // Each call writes into a folder named after the count of folders already there, so the
        // first is 0 and the next 1; calls must not overlap. Exit 7 means the arguments were not
        // the six expected, 8 that the script could not be decoded. Otherwise the file codigo sets
        // the exit code, 0 when it is missing, and colgar makes the call last 30 s. The exec puts
        // sleep in the shell's own process, so ending that process ends the wait.
        escribir_archivo(powershell(), std::string("#!/bin/sh\n") + R"sh(
r="$SystemRoot/llamadas"; mkdir -p "$r"; n="$r/$(ls "$r" | wc -l)"; mkdir "$n"
printf '%s\n' "$@" > "$n/argumentos"
[ "$#" = 6 ] && [ "$1" = -NoProfile ] && [ "$2" = -NonInteractive ] && [ "$3" = -ExecutionPolicy ] &&
  [ "$4" = Bypass ] && [ "$5" = -EncodedCommand ] || exit 7
printf '%s' "$6" | base64 -d | iconv -f UTF-16LE -t UTF-8 > "$n/guion" || exit 8
printf '%s' "$TKVL_FIVEM" > "$n/fivem"; printf '%s' "$TKVL_ARGUMENTOS" > "$n/unidos"
c="$(cat "$SystemRoot/codigo" 2>/dev/null || echo 0)"
[ "$c" = colgar ] && exec sleep 30
exit "$c"
)sh");
        fs::permissions(powershell(), fs::perms::owner_all);
        fs::create_directories(entorno.localappdata() / "FiveM" / "FiveM.app");
    }
    // The watchers are stopped and given time to leave before the pace and limits return to their
    // defaults, and the folders go after that, with the members.
    void TearDown() override {
        reiniciar_conectar();
        std::this_thread::sleep_for(60ms);  // the stopped watchers see their flag
        fijar_ritmo_vigilante({});
        fijar_limites_conectar({});
    }

    fs::path powershell() const {
        return windows.ruta() / "System32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
    }
    // The scripts PowerShell was given, in order, with the two variables it saw.
    struct Llamada {
        std::string guion, fivem, unidos;
    };
    // Reads the numbered folders of the fake from 0 up to the first gap. Removing llamadas starts
    // the count again.
    std::vector<Llamada> llamadas_powershell() const {
        std::vector<Llamada> lista;
        for (int i = 0; fs::exists(windows.ruta() / "llamadas" / std::to_string(i)); ++i) {
            const auto carpeta = windows.ruta() / "llamadas" / std::to_string(i);
            lista.push_back({leer_archivo(carpeta / "guion"), leer_archivo(carpeta / "fivem"),
                             leer_archivo(carpeta / "unidos")});
        }
        return lista;
    }
    // A null cuenta clears the account instead of storing a JSON null. The guard is held until the
    // function returns, so the address, account and cache change together.
    void fijar_datos(Json cuenta, Json launcher, std::optional<std::string> conexion = "toravelkelvane.es:30120") {
        auto estado = bloquear_estado_datos();
        estado->conexion = std::move(conexion);
        if (cuenta.is_null()) estado->cuenta.reset();
        else estado->cuenta = std::move(cuenta);
        estado->cache = CacheWeb{std::move(launcher), Json(), Json::array(), 1};
    }
    fs::path log() const { return entorno.localappdata() / "FiveM" / "FiveM.app" / "logs" / "CitizenFX_log_1.log"; }
    // Keeps the order and any repeats, so comparing the whole list also shows that a phase was not
    // reported twice.
    std::vector<std::string> fases() const {
        std::vector<std::string> lista;
        for (const auto& evento : doble.eventos())
            if (evento.evento == "arranque") lista.push_back(leer_json(evento.json).value_or(Json())["fase"]);
        return lista;
    }

    // The order of the members counts: the variables are made from folders declared before them,
    // and destruction runs in reverse, so the variables go back before their folders are removed.
    prueba::EntornoPrueba entorno;
    prueba::AppDoble& doble = prueba::app_doble();
    prueba::CarpetaEjecutables bin;
    prueba::VariableTemporal path{"PATH", bin.path_con_sistema()};
    prueba::CarpetaTemporal windows;
    prueba::VariableTemporal system_root{"SystemRoot", windows.ruta().string()};
};

// The test server needs a tester, a setting that is true in the page's sense and a valid address.
// The account's address is tried first, then the launcher's; when neither will do, the normal one
// is used and pruebas is false, even though the test server was asked for.
TEST(ElegirDireccion, ServidorDePruebasSoloParaTestersQueLoPiden) {
    const Json con_pruebas{{"servidorPruebas", true}};
    const Json cuenta{{"conexionPruebas", "pruebas.toravelkelvane.es:30121"}};
    const Json launcher{{"conexionPruebas", "otra.toravelkelvane.es:30122"}};
    const std::optional<std::string> normal = "toravelkelvane.es:30120";
    // The host with U+212A looks like one with a k, and lower-casing by Unicode rules would turn
    // it into one, so the check must hold to ASCII.
    const struct {
        const char* nombre;
        Json ajustes;
        bool tester;
        Json cuenta, launcher;
        std::optional<std::string> direccion;
        bool pruebas;
    } casos[] = {
        {"la cuenta gana al launcher", con_pruebas, true, cuenta, launcher, "pruebas.toravelkelvane.es:30121", true},
        {"cuenta vacía: la del launcher", con_pruebas, true, Json{{"conexionPruebas", ""}}, launcher,
         "otra.toravelkelvane.es:30122", true},
        {"cuenta sin clave: la del launcher", con_pruebas, true, Json::object(), launcher,
         "otra.toravelkelvane.es:30122", true},
        {"cuenta que no es objeto", con_pruebas, true, Json::array({1}), launcher, "otra.toravelkelvane.es:30122",
         true},
        {"sin cuenta", con_pruebas, true, Json(), launcher, "otra.toravelkelvane.es:30122", true},
        {"número en la cuenta: no es texto", con_pruebas, true, Json{{"conexionPruebas", 30121}}, Json(), normal,
         false},
        {"objeto en el launcher", con_pruebas, true, Json(), Json{{"conexionPruebas", {{"a", 1}}}}, normal, false},
        {"launcher que no es objeto", con_pruebas, true, Json(), Json("x.es:1"), normal, false},
        {"no es tester", con_pruebas, false, cuenta, launcher, normal, false},
        {"no lo ha pedido", Json{{"servidorPruebas", false}}, true, cuenta, launcher, normal, false},
        {"ajuste de texto vacío", Json{{"servidorPruebas", ""}}, true, cuenta, launcher, normal, false},
        {"ajuste de texto: verdadero como en la página", Json{{"servidorPruebas", "no"}}, true, cuenta, launcher,
         "pruebas.toravelkelvane.es:30121", true},
        {"ajustes que no son objeto", Json::array(), true, cuenta, launcher, normal, false},
        {"dirección con ruta", con_pruebas, true, Json{{"conexionPruebas", "pruebas.es:30121/x"}}, Json(), normal,
         false},
        {"dirección con blancos", con_pruebas, true, Json{{"conexionPruebas", " pruebas.es:30121"}}, Json(), normal,
         false},
        {"host parecido fuera de ASCII", con_pruebas, true, Json{{"conexionPruebas", "toravel\u212Aelvane.es:30121"}},
         Json(), normal, false},
        {"sin dirección normal", con_pruebas, false, cuenta, launcher, std::nullopt, false},
    };
    for (const auto& caso : casos) {
        // The last case alone runs without a normal address. The name is compared as a
        // std::string, because two char pointers would be compared by address.
        const auto elegida = elegir_direccion(caso.ajustes, caso.tester, caso.cuenta, caso.launcher,
                                              caso.nombre == std::string("sin dirección normal") ? std::nullopt : normal);
        EXPECT_EQ(elegida.direccion, caso.direccion) << caso.nombre;
        EXPECT_EQ(elegida.pruebas, caso.pruebas) << caso.nombre;
    }
}

// An argument is quoted when it holds a blank, a tab, a quote or a Unicode space such as U+00A0 or
// U+3000. A quote inside also gets a backslash, so di"jo becomes "di\"jo".
TEST(UnirArgumentos, ComillasSoloDondeHacenFalta) {
    const struct {
        const char* nombre;
        std::vector<std::string> argumentos;
        std::string unidos;
    } casos[] = {
        {"los de desarrollo", {"+set", "moo", "52806", "fivem://connect/toravelkelvane.es:30120"},
         "+set moo 52806 fivem://connect/toravelkelvane.es:30120"},
        {"un blanco", {"a b"}, "\"a b\""},
        {"un tabulador", {"a\tb"}, "\"a\tb\""},
        {"una comilla", {"di\"jo"}, "\"di\\\"jo\""},
        {"barras sin tocar", {"C:\\ruta\\", "C:\\mi ruta\\"}, "C:\\ruta\\ \"C:\\mi ruta\\\""},
        {"blanco de Unicode", {"a\u00A0b", "a\u3000b"}, "\"a\u00A0b\" \"a\u3000b\""},
        {"vacío sin comillas", {"", "x"}, " x"},
        {"ninguno", {}, ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(unir_argumentos(caso.argumentos), caso.unidos) << caso.nombre;
}

// UTF-16 with the low byte first: the euro sign, U+20AC, gives AC 20. U+1F600 does not fit in one
// unit and becomes the pair D83D DE00, written 3D D8 00 DE. The lengths are given because a zero
// byte would end the literal early.
TEST(Utf16lePowershell, BytesYBase64) {
    EXPECT_EQ(utf16le_powershell("dir"), std::string("d\0i\0r\0", 6));
    EXPECT_EQ(utf16le_powershell("ñ€"), std::string("\xF1\0\xAC\x20", 4));
    EXPECT_EQ(utf16le_powershell("\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(utf16le_powershell(""), "");
    EXPECT_EQ(comando_codificado("dir"), "ZABpAHIA");
    EXPECT_EQ(comando_codificado("ab"), "YQBiAA==");
}

TEST_F(ConectarTest, AbreElEnlaceDeLaDireccionNormal) {
    fijar_datos(Json(), Json::object());
    EXPECT_EQ(llamar_conectar(), bien(false));
    // The handler is another process that may write after the answer is in, so the link is waited
    // for.
    EXPECT_EQ(ManejadorFivem::esperar_enlace(), "fivem://connect/toravelkelvane.es:30120");
}

TEST_F(ConectarTest, ElJuegoArrancaEnUnaSesionPropia) {
    fijar_datos(Json(), Json::object());
    EXPECT_EQ(llamar_conectar(), bien(false));
    // The script writes the session file before the link, so once the link is there the three
    // numbers can be read.
    ASSERT_TRUE(ManejadorFivem::esperar_enlace());
    std::istringstream campos(leer_archivo(ManejadorFivem::sesion()));
    long pid = 0, grupo = 0, sesion = 0;
    ASSERT_TRUE(campos >> pid >> grupo >> sesion);
    // The leader of a session and a group of its own: nothing sent to the launcher's reaches it.
    EXPECT_EQ(sesion, pid);
    EXPECT_EQ(grupo, pid);
    EXPECT_NE(sesion, static_cast<long>(::getsid(0)));
    EXPECT_NE(grupo, static_cast<long>(::getpgrp()));
}

TEST_F(ConectarTest, DatosRarosAcabanEnUnaFraseOEnLaDireccionNormal) {
    // The settings are raw text so that broken JSON can be tried too; the normal connect then goes
    // ahead. In the tester case with odd types, the developer settings are true in the page's
    // sense, but there is no FiveM.exe in the folder, so the launch is the ordinary one. Its two
    // test addresses are a number and null, so the normal address stays.
    const struct {
        const char* nombre;
        std::string ajustes;  // ajustes.json as written on disk
        Json cuenta, launcher;
        std::optional<std::string> conexion;
        Json respuesta;
        std::optional<std::string> enlace;
    } casos[] = {
        {"sin dirección", "{}", Json(), Json(), std::nullopt, fallo(sin_direccion), std::nullopt},
        {"dirección sin puerto", "{}", Json(), Json(), "toravelkelvane.es", fallo(sin_direccion), std::nullopt},
        {"dirección con ruta", "{}", Json(), Json(), "toravelkelvane.es:30120/x", fallo(sin_direccion),
         std::nullopt},
        {"dirección vacía", "{}", Json(), Json(), "", fallo(sin_direccion), std::nullopt},
        {"ajustes rotos", "{no es json", Json(), Json(), "a.es:30120", bien(false), "fivem://connect/a.es:30120"},
        {"ajustes de otra forma", "[1,2]", Json(), Json(), "a.es:30120", bien(false), "fivem://connect/a.es:30120"},
        {"tester con pruebas de tipo raro",
         R"({"servidorPruebas": 1, "modoDesarrollador": "sí", "cerrarAlConectar": [], "desarrolladorVisible": {}})",
         Json{{"area", {{"tester", "sí"}, {"staff", 0}}}, {"conexionPruebas", 7}},
         Json{{"conexionPruebas", nullptr}}, "a.es:30120", bien(false), "fivem://connect/a.es:30120"},
        {"área que no es objeto", R"({"servidorPruebas": true})", Json{{"area", "tester"}}, Json::array(),
         "a.es:30120", bien(false), "fivem://connect/a.es:30120"},
        {"tester al servidor de pruebas", R"({"servidorPruebas": true})",
         Json{{"area", {{"tester", true}}}}, Json{{"conexionPruebas", "p.es:30121"}}, "a.es:30120", bien(true),
         "fivem://connect/p.es:30121"},
        {"enlace de unión", "{}", Json(), Json(), "cfx.re/join/abc123", bien(false), "fivem://connect/cfx.re/join/abc123"},
    };
    for (const auto& caso : casos) {
        // Without this the guard left by the previous case would refuse the connect.
        reiniciar_conectar();
        escribir_archivo(ruta_ajustes(), caso.ajustes);
        fijar_datos(caso.cuenta, caso.launcher, caso.conexion);
        EXPECT_EQ(llamar_conectar(), caso.respuesta) << caso.nombre;
        if (caso.enlace) {
            EXPECT_EQ(ManejadorFivem::esperar_enlace(), caso.enlace) << caso.nombre;
        }
    }
    // Refused cases have no link to wait for, so one look at the end, after time for a late one,
    // covers them together.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(ManejadorFivem::abiertos().empty());
}

TEST_F(ConectarTest, SinFivemInstaladoNoSeAbreNada) {
    fijar_datos(Json(), Json());
    ManejadorFivem::registrar(false);
    const auto respuesta = llamar_conectar();
    ManejadorFivem::registrar(true);
    EXPECT_EQ(respuesta, fallo(sin_fivem));
    // Refused before the guard: the next press goes ahead.
    EXPECT_EQ(llamar_conectar(), bien(false));
}

TEST_F(ConectarTest, LaGuardaDeVeinteSegundos) {
    fijar_datos(Json(), Json());
    EXPECT_EQ(llamar_conectar(), bien(false));
    EXPECT_EQ(llamar_conectar(), fallo(abriendose));
    ManejadorFivem::esperar_enlace();

    const auto ahora = static_cast<std::int64_t>(ahora_ms());
    // The real clock keeps running between ahora and the check, so the values stay half a second
    // or more from the edge: 20,500 ms can only grow, and 19,000 leaves a second for a slow
    // machine.
    reiniciar_conectar(ahora - 20'500);
    EXPECT_EQ(llamar_conectar(), bien(false)) << "más de 20 s después";
    // A clock set back leaves the last start in the future: refused until 20 s past it.
    reiniciar_conectar(ahora + 3'600'000);
    EXPECT_EQ(llamar_conectar(), fallo(abriendose)) << "reloj atrasado";
    reiniciar_conectar(ahora - 19'000);
    EXPECT_EQ(llamar_conectar(), fallo(abriendose)) << "19 s después";
    ManejadorFivem::esperar_enlace();
    // The edge, on a clock that stands still: 20,000 ms after is allowed, a millisecond
    // less is not.
    fijar_reloj_conectar(ahora);
    reiniciar_conectar(ahora - 19'999);
    EXPECT_EQ(llamar_conectar(), fallo(abriendose)) << "19.999 s después";
    reiniciar_conectar(ahora - 20'000);
    EXPECT_EQ(llamar_conectar(), bien(false)) << "20 s justos después";
    fijar_reloj_conectar(std::nullopt);
    ManejadorFivem::esperar_enlace();

    // After a failed launch a second press goes ahead at once.
    reiniciar_conectar();
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true, "desarrolladorVisible": true})");
    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "exe");
    // The fake's exit code decides the developer launch: 1 makes it fail and must leave the guard
    // open, 0 starts it and closes the guard again.
    escribir_archivo(windows.ruta() / "codigo", "1");
    EXPECT_EQ(llamar_conectar(), fallo(no_abre));
    escribir_archivo(windows.ruta() / "codigo", "0");
    EXPECT_EQ(llamar_conectar(), bien(false));
    EXPECT_EQ(llamar_conectar(), fallo(abriendose));
}

TEST_F(ConectarTest, LimpiezaSoloCuandoFivemNoEstaAbierto) {
    fijar_datos(Json(), Json());
    EXPECT_EQ(llamar_conectar(), bien(false));
    auto llamadas = llamadas_powershell();
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].guion, guion_limpieza_esperado);
    EXPECT_EQ(llamadas[0].unidos, "");
    ManejadorFivem::esperar_enlace();

    reiniciar_conectar();
    // A game process is listed now, so the clean-up must be skipped: the count of PowerShell calls
    // stays at 1 while the link is still opened.
    bin.escribir("tasklist", R"(echo '"FiveM_b2699_GTAProcess.exe","4242","Console","1","1 K"')");
    EXPECT_EQ(llamar_conectar(), bien(false));
    EXPECT_EQ(llamadas_powershell().size(), 1u);
    EXPECT_EQ(ManejadorFivem::esperar_enlace(), "fivem://connect/toravelkelvane.es:30120");

    // A clean-up that fails or hangs changes nothing.
    reiniciar_conectar();
    bin.escribir("tasklist", "exit 0");
    escribir_archivo(windows.ruta() / "codigo", "colgar");
    const auto inicio = Reloj::now();
    // The fake hangs for 30 s: only the 2 s limit lets the call answer well before that.
    auto respuesta = std::async(std::launch::async, llamar_conectar);
    // The wait lies between the limit of 2 s and the 30 s of the fake, so a missing limit shows as
    // a failure.
    ASSERT_EQ(respuesta.wait_for(20s), std::future_status::ready) << "the clean-up's limit ends it";
    EXPECT_EQ(respuesta.get(), bien(false));
    EXPECT_GE(Reloj::now() - inicio, 2s);
    EXPECT_TRUE(ManejadorFivem::esperar_enlace());
}

TEST_F(ConectarTest, LanzamientoDeDesarrollador) {
    const auto exe = entorno.localappdata() / "FiveM" / "FiveM.exe";
    fijar_datos(Json{{"area", {{"staff", true}}}}, Json(), "mi servidor.es:30120");
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true})");
    // With the game listed as running there is no clean-up, so the PowerShell calls counted below
    // are developer launches alone.
    bin.escribir("tasklist", R"(echo '"FiveM.exe","1"')");

    // Installed only through the handler: the ordinary launch.
    fijar_datos(Json{{"area", {{"staff", true}}}}, Json());
    EXPECT_EQ(llamar_conectar(), bien(false));
    EXPECT_TRUE(ManejadorFivem::esperar_enlace());
    EXPECT_TRUE(llamadas_powershell().empty());

    // The developer launch needs this file; from here on the same settings take that way.
    escribir_archivo(exe, "exe");
    const struct {
        const char* nombre;
        std::string codigo;
        Json respuesta;
    } casos[] = {
        {"termina bien", "0", bien(false)},
        {"termina con error", "3", fallo(no_abre)},
        {"se cuelga", "colgar", fallo(no_abre)},
    };
    for (const auto& caso : casos) {
        reiniciar_conectar();
        // Starts the fake's numbering again, so each case has one call, number 0.
        fs::remove_all(windows.ruta() / "llamadas");
        escribir_archivo(windows.ruta() / "codigo", caso.codigo);
        const auto inicio = Reloj::now();
        EXPECT_EQ(llamar_conectar(), caso.respuesta) << caso.nombre;
        if (caso.codigo == "colgar") {
            EXPECT_GE(Reloj::now() - inicio, 1s);
        }
        const auto llamadas = llamadas_powershell();
        ASSERT_EQ(llamadas.size(), 1u) << caso.nombre;
        EXPECT_EQ(llamadas[0].guion, guion_acceso_esperado);
        EXPECT_EQ(llamadas[0].fivem, exe.string());
        EXPECT_EQ(llamadas[0].unidos, "+set moo 52806 fivem://connect/toravelkelvane.es:30120");
    }
    // Never the ordinary launch after a failed developer one.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(ManejadorFivem::abiertos().empty());

    // Without staff, the hidden setting counts the same.
    reiniciar_conectar();
    fijar_datos(Json(), Json());
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true, "desarrolladorVisible": 1})");
    escribir_archivo(windows.ruta() / "codigo", "0");
    EXPECT_EQ(llamar_conectar(), bien(false));
    // One call is left from the last case of the loop and one is new.
    EXPECT_EQ(llamadas_powershell().size(), 2u);
    // Neither staff nor the hidden setting: ordinary.
    reiniciar_conectar();
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true})");
    EXPECT_EQ(llamar_conectar(), bien(false));
    EXPECT_TRUE(ManejadorFivem::esperar_enlace());
}

TEST_F(ConectarTest, PowerShellSoloPorRutaCompleta) {
    fijar_datos(Json(), Json());
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true, "desarrolladorVisible": true})");
    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "exe");
    // The same fake under the working folder, where "C:\Windows" (no SystemRoot) and a
    // relative SystemRoot would point.
    const auto antes = fs::current_path();
    // From this folder a relative path to PowerShell would find one of the fakes below. On Linux
    // C:\Windows is just a relative name with a backslash in it.
    fs::current_path(windows.ruta());
    const auto marca = windows.ruta() / "desde-la-carpeta-de-trabajo";
    for (const char* raiz : {"C:\\Windows", "relativa"}) {
        const auto falso = windows.ruta() / raiz / "System32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
        escribir_archivo(falso, "#!/bin/sh\ntouch '" + marca.string() + "'\n");
        fs::permissions(falso, fs::perms::owner_all);
    }
    std::vector<Json> respuestas;
    for (const auto& valor : {std::optional<std::string>(), std::optional<std::string>("relativa")}) {
        prueba::VariableTemporal raiz("SystemRoot", valor);
        reiniciar_conectar();
        respuestas.push_back(llamar_conectar());
    }
    fs::current_path(antes);
    EXPECT_EQ(respuestas, (std::vector<Json>{fallo(no_abre), fallo(no_abre)}));
    // No mark means that neither fake was run, which the failed answers alone would not show.
    EXPECT_FALSE(fs::exists(marca));
}

TEST_F(ConectarTest, ElVigilanteEmpiezaAlFinalDelLogYTrasUnFalloSePara) {
    fijar_datos(Json(), Json());
    // Both lines stand for phases, so a watcher reading from the start would report them at once.
    escribir_archivo(log(), "[ROSLauncher] de una partida anterior\nFinished connection logic\n");
    EXPECT_EQ(llamar_conectar(), bien(false));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(fases().empty()) << "lo de antes no cuenta";
    ASSERT_TRUE(plataforma::anadir_a_archivo(log(), "[   1234] [_GTAProce]  MainThrd/ cargando\n"));
    ASSERT_TRUE(esperar_que([&] { return fases() == std::vector<std::string>{"gta"}; }));

    // A failed launch stops the watcher it started, and the previous one too.
    reiniciar_conectar();
    escribir_archivo(ruta_ajustes(), R"({"modoDesarrollador": true, "desarrolladorVisible": true})");
    escribir_archivo(entorno.localappdata() / "FiveM" / "FiveM.exe", "exe");
    escribir_archivo(windows.ruta() / "codigo", "1");
    EXPECT_EQ(llamar_conectar(), fallo(no_abre));
    // The last line would be reported as dentro by a watcher still running, so an unchanged list
    // shows that both have stopped.
    ASSERT_TRUE(plataforma::anadir_a_archivo(log(), "OnConnectionProgress: Downloading\nFinished connection logic\n"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(fases(), std::vector<std::string>{"gta"});
}

TEST_F(ConectarTest, SinCarpetaDeLogsElPrimerLogSeLeeDesdeElPrincipio) {
    const struct {
        const char* nombre;
        std::string ajustes;
        std::vector<std::string> operaciones;  // of the window once the player is in
    } casos[] = {
        {"cerrar al conectar", R"({"cerrarAlConectar": true, "bandeja": true})", {"ocultar"}},
        {"sin cerrar al conectar", R"({"cerrarAlConectar": false, "bandeja": true})", {}},
    };
    for (const auto& caso : casos) {
        reiniciar_conectar();
        fs::remove_all(log().parent_path());
        doble.reiniciar();
        ASSERT_TRUE(doble.crear_ventana(prueba::parametros_de("principal"), {}));
        fijar_datos(Json(), Json());
        escribir_archivo(ruta_ajustes(), caso.ajustes);
        EXPECT_EQ(llamar_conectar(), bien(false)) << caso.nombre;
        // The log appears after the connect and must be read from its first byte. Both lines come
        // in one go, and dentro alone is reported, not rockstar before it.
        escribir_archivo(log(), "[ROSLauncher] inicio\nFinished connection logic\n");
        ASSERT_TRUE(esperar_que([&] { return fases() == std::vector<std::string>{"dentro"}; })) << caso.nombre;
        // Armed at the connect only when asked: the window hides once the player is in.
        if (!caso.operaciones.empty()) {
            ASSERT_TRUE(esperar_que([&] { return !doble.ventana_doble("principal")->operaciones().empty(); }));
        } else {
            std::this_thread::sleep_for(200ms);  // the watcher's passes after "dentro"
        }
        EXPECT_EQ(doble.ventana_doble("principal")->operaciones(), caso.operaciones) << caso.nombre;
        // With the tray on, closing at the connect hides the window; the launcher itself keeps
        // running, so no exit code is set.
        EXPECT_FALSE(doble.codigo_salida()) << caso.nombre;
    }
}

// Plays out by hand the order of two connects that overlap. b is stored first, and storing a must
// raise b's flag, or b's watcher would go on with nobody left to stop it.
TEST_F(ConectarTest, DosLlamadasSolapadasDejanUnSoloVigilante) {
    escribir_archivo(log(), "");
    const auto a = nueva_bandera(), b = nueva_bandera(), cerrar = nueva_bandera();
    lanzar_tarea(vigilar_log_fivem(log(), 0, a, cerrar, static_cast<std::int64_t>(ahora_ms())));
    lanzar_tarea(vigilar_log_fivem(log(), 0, b, cerrar, static_cast<std::int64_t>(ahora_ms())));
    // Both calls take the cell out before either stores its own flag.
    parar_vigilante_actual();
    parar_vigilante_actual();
    guardar_vigilante_actual(b);
    guardar_vigilante_actual(a);
    EXPECT_TRUE(b->load()) << "the flag stored in between is set, not dropped";
    EXPECT_FALSE(a->load());
    std::this_thread::sleep_for(60ms);
    // Two live watchers would each report this line, so a single rockstar shows that one is left.
    ASSERT_TRUE(plataforma::anadir_a_archivo(log(), "[ROSLauncher] una vez\n"));
    ASSERT_TRUE(esperar_que([&] { return !fases().empty(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fases(), std::vector<std::string>{"rockstar"});
    parar_vigilante_actual();
    EXPECT_TRUE(a->load());
}

// Regression: with FiveM's newest log flipping between a file and a named pipe, each
// connect could leave its watcher blocked for good in the pipe's open, until no worker
// was left to answer any command.
TEST_F(ConectarTest, TreintaConexionesConElLogVolviendoseTuberiaYLasHerramientasResponden) {
    fijar_datos(Json(), Json());
    prueba::Volteo volteo(log());
    const auto llamar = [](const char* comando, std::chrono::milliseconds limite) {
        prueba::LlamadaPrueba llamada(comando);
        EXPECT_TRUE(despachar_comando(llamada.llamada()));
        return llamada.esperar(limite) ? llamada.valor() : std::nullopt;
    };
    int respondidas = 0;
    for (int i = 0; i < 30; ++i) {
        reiniciar_conectar();
        if (llamar("conectar", 5s) == bien(false)) ++respondidas;
        // A few passes of this watcher while the log flips.
        std::this_thread::sleep_for(60ms);
    }
    EXPECT_EQ(respondidas, 30);
    // Another command has to be answered while the log still flips, which shows that workers are
    // left.
    const auto herramienta = llamar("fivem_mods", 5s);
    EXPECT_TRUE(herramienta && (*herramienta)["ok"] == true) << "the tools no longer answer";
    // Without enough flips the test could pass without having met the pipe.
    EXPECT_GT(volteo.vueltas(), 100u);
    // Whoever still waits in the pipe is let go before the pool is needed again.
    volteo.parar();
    (void)prueba::termina_a_tiempo([&] { (void)llamar("fivem_mods", 20s); }, {volteo.tuberia()}, 1s);
    ManejadorFivem::abiertos();
}

TEST_F(ConectarTest, ElEntrarDeLaBandejaAbreElMismoEnlace) {
    fijar_datos(Json(), Json());
    menu_bandeja("entrar");
    EXPECT_EQ(ManejadorFivem::esperar_enlace(), "fivem://connect/toravelkelvane.es:30120");
}

// With no address set, the dispatcher's answer has to be the routine's own failure, sentence
// included.
TEST_F(ConectarTest, ElComandoRespondeLoQueDiceLaRutina) {
    fijar_datos(Json(), Json(), std::nullopt);
    prueba::LlamadaPrueba llamada("conectar");
    ASSERT_TRUE(despachar_comando(llamada.llamada()));
    ASSERT_TRUE(llamada.esperar());
    EXPECT_EQ(llamada.valor(), fallo(sin_direccion));
}

}  // namespace
}  // namespace tkvl

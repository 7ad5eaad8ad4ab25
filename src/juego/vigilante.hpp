// The log watcher: follows FiveM's newest CitizenFX log after a connect and pushes each
// new milestone to the page as the event `arranque`; once the player is in (or the
// watcher gives up) an armed close flag hides or ends the launcher.
#pragma once

#include "base/json.hpp"

#include <asio/awaitable.hpp>
#include <re2/re2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

struct FilaFase {
    std::unique_ptr<RE2> patron;
    std::string_view fase, texto;
    unsigned porcentaje;
};

// From the most advanced milestone to the least; compiled once, shared by all watchers.
const std::vector<FilaFase>& tabla_fases();

// The index of the first row whose pattern is found anywhere in the text.
std::optional<std::size_t> fila_encontrada(std::string_view texto);

// `fase`, `texto`, `porcentaje` of a row.
Json payload_fase(std::size_t fila);

// A flag shared between the connect routine, one watcher and the progress sink.
using Bandera = std::shared_ptr<std::atomic<bool>>;
inline Bandera nueva_bandera() { return std::make_shared<std::atomic<bool>>(false); }

inline constexpr std::uint64_t limite_lectura_log = 2'000'000;
inline constexpr std::size_t caracteres_cola = 500;

// What one watcher knows of the log it follows.
struct LecturaLog {
    std::optional<std::filesystem::path> ruta;
    std::uint64_t desplazamiento = 0;
    std::string cola;                  // the last characters read, for a line cut between reads
    std::optional<std::size_t> mejor;  // the most advanced row reported
};

// Takes in the bytes of one read: decodes them, keeps the tail and answers the row to
// report when the text of this read reaches a milestone beyond every one reported.
std::optional<std::size_t> anadir_lectura(LecturaLog& lectura, std::string_view bytes);

// The reading part of one pass: the newest log, what it gained since the offset (at most
// the read limit), and the row to report, if any.
std::optional<std::size_t> pasada_log(LecturaLog& lectura);

// One watcher task: a pass a second until stopped, in the city, or past the limit.
asio::awaitable<void> vigilar_log_fivem(std::optional<std::filesystem::path> ruta, std::uint64_t desplazamiento,
                                        Bandera parar_vigilante, Bandera cerrar_al_entrar, std::int64_t inicio);

// Sends the event; a final phase consumes an armed close flag and starts the close.
void avisar_arranque(const Bandera& cerrar_al_entrar, Json payload);

// 2.5 s later: hides the window to the tray when `bandeja` is on, else ends the launcher.
asio::awaitable<void> cerrar_tras_entrar();

// The watcher's waits. Tests shorten them; the product keeps these values.
struct RitmoVigilante {
    std::chrono::milliseconds pausa{1000};
    std::int64_t limite_ms = 150'000;
    std::chrono::milliseconds espera_cierre{2500};
};
void fijar_ritmo_vigilante(RitmoVigilante ritmo);
RitmoVigilante ritmo_vigilante();

}  // namespace tkvl

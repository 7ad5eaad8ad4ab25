// The update check's state: the running check, the hourly re-check and the prepared
// installer. The record the page shows is in compartido/actualizacion.
#pragma once

#include "actualizador/buscar.hpp"
#include "base/json.hpp"
#include "compartido/actualizacion.hpp"
#include "plataforma/archivo.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl {

// Starts an update check unless the copy is portable or a check is running.
void iniciar_actualizacion();

// One check to its end; a failure is logged, the prepared installer and the update
// folder are thrown away and the record goes to "manual".
asio::awaitable<void> tarea_actualizacion(OpcionesBusqueda opciones);
asio::awaitable<void> tarea_actualizacion();

// Whether a check started by `iniciar_actualizacion` is still running.
bool comprobacion_en_curso();

// The update download folder `tkvl-launcher-actualizacion` in the local data folder.
std::filesystem::path carpeta_actualizacion();

// The hourly re-check of an installed copy; its first run is one hour after start.
// It starts a check from "al-dia" and "manual" only.
asio::awaitable<void> bucle_actualizacion(std::chrono::milliseconds periodo = std::chrono::hours(1));

// A downloaded and verified installer waiting to be run, held open meanwhile.
struct InstaladorPendiente {
    std::filesystem::path ruta;
    std::string version;
    plataforma::ArchivoRetenido archivo;
};

struct RanuraInstalador {
    std::mutex cerrojo;
    std::optional<InstaladorPendiente> contenido;
};

// The one slot of the prepared installer; empty at start, in memory only.
RanuraInstalador& instalador_pendiente();

// Takes the prepared installer out, leaving the slot empty.
std::optional<InstaladorPendiente> tomar_instalador();

// Throws a prepared installer away: its handle is closed before the file is deleted.
void descartar_instalador();

}  // namespace tkvl

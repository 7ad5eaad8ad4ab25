// Taking over from the previous, differently built version of the launcher: its stored
// session, its leftovers in the data folder and its entry among the installed programs.
// Each step does nothing once its objects are gone.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace tkvl {

// What the earlier build's browser engine and updater kept in the data folder.
inline constexpr auto restos_viejos = std::to_array<std::string_view>({
    "Cache", "Code Cache", "GPUCache", "GPUPersistentCache", "DawnCache", "DawnGraphiteCache", "DawnWebGPUCache",
    "GrShaderCache", "ShaderCache", "Local Storage", "Session Storage", "Network", "Shared Dictionary",
    "SharedStorage", "SharedStorage-wal", "blob_storage", "Crashpad", "WebStorage", "Service Worker", "IndexedDB",
    "Dictionaries", "Extension State", "Preferences", "Network Persistent State", "TransportSecurity",
    "Trust Tokens", "Trust Tokens-journal", "DIPS", "DIPS-journal", "DIPS-wal",
    "declarative_performance_observer.db", "declarative_performance_observer.db-journal", "DevToolsActivePort",
    "Cookies", "Cookies-journal", "lockfile", "Local State", ".updaterId"});

// sesion.bin in the data folder.
std::filesystem::path ruta_sesion_vieja();
void importar_sesion_vieja();
void borrar_restos_viejos();
void borrar_entrada_vieja();

}  // namespace tkvl

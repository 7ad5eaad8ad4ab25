// Desktop notifications raised from changes in the community data.
#pragma once

#include "base/json.hpp"
#include "compartido/api.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tkvl {

// Milliseconds since 1970, read afresh for each event.
using RelojAvisos = std::function<std::int64_t()>;

// Compares the new web record with the previous one (none on the first refresh of the
// run): the first refresh only records, later ones raise the notices. Runs outside the
// data-state lock.
void revisar_avisos(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo);
void revisar_avisos(const std::optional<CacheWeb>& anterior, const CacheWeb& nuevo, const RelojAvisos& ahora);

// The keys of the events already handled in this run; only ever grows. Its lock may
// take the settings lock inside it, never the data-state lock.
struct EventosAvisados {
    std::mutex cerrojo;
    std::set<std::string> claves;
};
EventosAvisados& eventos_avisados();

// "{titulo}:{inicio}": the title when it is a text, else its compact JSON ("null"
// when missing), and the compact JSON of `inicio`.
std::string clave_aviso(const Json& evento);

}  // namespace tkvl

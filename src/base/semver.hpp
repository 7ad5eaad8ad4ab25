// Semantic Versioning 2.0.0: reading a version text and comparing precedence.
#pragma once

#include "base/resultado.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

struct VersionSemantica {
    std::uint64_t mayor = 0, menor = 0, parche = 0;
    // Dot-separated pre-release identifiers; empty for a release.
    std::vector<std::string> previa;
    // Build metadata plays no part in precedence.
    std::string compilacion;
};

// The version, or the reason it is refused (in Spanish, naming the text).
Resultado<VersionSemantica> leer_version_semantica(std::string_view texto);

// Precedence as section 11 defines it: a pre-release is lower than its release,
// numeric identifiers compare as numbers and below alphanumeric ones.
std::strong_ordering comparar_precedencia(const VersionSemantica& a, const VersionSemantica& b);

}  // namespace tkvl

// The protected session store (sesion.dat in the data folder).
#pragma once

#include "base/resultado.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tkvl {

std::filesystem::path ruta_sesion();
// Valid UTF-8, 21 to 3,999 UTF-16 code units.
bool token_aceptable(std::string_view token);
// Whether the token reaches the site unchanged in an Authorization header: no control
// character (CR LF would end the header there) and no blank at either end, which HTTP
// drops from a header's value. A tab or a blank inside is kept.
bool cabe_en_cabecera(std::string_view token);
// Protects (true) or unprotects (false) bytes for the current user.
Resultado<std::vector<std::uint8_t>> proteger_dpapi(std::span<const std::uint8_t> datos, bool proteger);
std::optional<std::string> leer_sesion();
// Stores the token, or clears the store when given none; failures are silent.
void guardar_sesion(const std::optional<std::string>& token);

}  // namespace tkvl

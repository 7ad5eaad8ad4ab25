// Reading a whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tkvl {

// The file's bytes; none when it cannot be opened or read (a folder in its place too).
std::optional<std::vector<std::uint8_t>> leer_bytes(const std::filesystem::path& ruta);

}  // namespace tkvl

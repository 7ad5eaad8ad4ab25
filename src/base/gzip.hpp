// One gzip member (RFC 1952) of a byte sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tkvl {

// Header 1F 8B 08 00 00000000 00 FF (no name, time 0, system "unknown"), deflate at
// level 6, then CRC-32 and length. Empty when zlib fails; an empty input still gives a
// complete member.
std::vector<std::uint8_t> comprimir_gzip(std::span<const std::uint8_t> datos);

// Fills the buffer it is given: the bytes read (0 at the end), or none on a read failure.
using LectorBytes = std::function<std::optional<std::size_t>(std::span<std::uint8_t>)>;

// The same member, built from a stream a piece at a time so that memory stays bounded by
// the output: none when reading or zlib fails, and as soon as the output passes `limite`.
std::optional<std::vector<std::uint8_t>> comprimir_gzip_acotado(const LectorBytes& leer, std::size_t limite);

}  // namespace tkvl

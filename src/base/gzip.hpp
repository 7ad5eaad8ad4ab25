// One gzip member (RFC 1952) of a byte sequence.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tkvl {

// Header 1F 8B 08 00 00000000 00 FF (no name, time 0, system "unknown"), deflate at
// level 6, then CRC-32 and length. Empty when zlib fails; an empty input still gives a
// complete member.
std::vector<std::uint8_t> comprimir_gzip(std::span<const std::uint8_t> datos);

}  // namespace tkvl

// System times as Windows counts them: 100-nanosecond units since 1601-01-01 UTC.
#pragma once

#include <cstdint>
#include <ctime>

namespace tkvl::plataforma {

inline std::int64_t unidades_1601(const timespec& momento) {
    constexpr std::int64_t segundos_1601_a_1970 = 11'644'473'600LL;
    return (static_cast<std::int64_t>(momento.tv_sec) + segundos_1601_a_1970) * 10'000'000LL + momento.tv_nsec / 100;
}

}  // namespace tkvl::plataforma

// The system's text for an errno value, the reason the Linux services give.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace tkvl::plataforma {

inline std::string error_sistema(int codigo = errno) { return std::strerror(codigo); }

}  // namespace tkvl::plataforma

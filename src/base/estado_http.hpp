// HTTP status codes as text.
#pragma once

#include <string>

namespace tkvl {

// The three-digit code, a blank and its standard reason phrase ("404 Not Found");
// the code alone when it has none.
std::string estado_http(long codigo);

}  // namespace tkvl

// Which links may leave the launcher for the browser.
#pragma once

#include <string_view>

namespace tkvl {

// A link with the web site's origin, an https link to one of the fixed hosts, or an
// https link whose exact text the community data published.
bool enlace_permitido(std::string_view url);

}  // namespace tkvl

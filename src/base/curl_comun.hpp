// What every transfer of the shared client sets on its libcurl handle, for the two
// transports of base/ (replies kept in memory, downloads streamed to a receiver).
#pragma once

#include "base/http.hpp"

#include <curl/curl.h>

namespace tkvl {

// The address, redirects within http and https, every content encoding, the client's
// User-Agent and connection time-out, and no signals.
void preparar_transferencia(CURL* c, const ClienteHttp& cliente, const PeticionHttp& peticion);

}  // namespace tkvl

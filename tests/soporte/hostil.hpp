// Replies a hostile web site would send, for the fake site and the tests:
//
//   web.responder("/api/novedades", prueba::respuesta_hostil(prueba::Hostil::gzip));
//
// Every kind is a 200 reply that claims to be JSON.
#pragma once

#include "soporte/web_prueba.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tkvl::prueba {

enum class Hostil {
    anidado_arrays,   // 100,000 nested arrays
    anidado_objetos,  // 100,000 nested objects
    gzip,             // about 1 MB that inflates to 1 GiB of zeros
    brotli,           // a few KB that decode to 1 GiB of zeros
    grande,           // a 50 MB list of news
    goteo,            // a short body, one byte a second
};

// "anidado", "anidado-objetos", "gzip", "brotli", "grande", "goteo".
std::optional<Hostil> hostil_por_nombre(std::string_view nombre);

RespuestaPrueba respuesta_hostil(Hostil tipo);

// `niveles` arrays ("[[...]]") or objects ({"a":{"a":...}}) inside each other.
std::string json_anidado(std::size_t niveles, bool objetos);

}  // namespace tkvl::prueba

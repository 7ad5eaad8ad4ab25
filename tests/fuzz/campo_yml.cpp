// Any description text gives, for each of the update check's four patterns, either
// nothing or a field that lies within one line of the text with no quote at either end
// (blanks go first, so a blank inside quotes stays); the size field holds only digits.
#include "actualizador/buscar.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool es_comilla(char c) { return c == '\'' || c == '"'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    const std::string_view patrones[] = {R"((?m)^version:\s*(.+)$)", R"((?m)^path:\s*(.+)$)", R"((?m)^sha512:\s*(.+)$)",
                                         R"((?m)^\s+size:\s*(\d+)\s*$)"};
    for (const auto patron : patrones) {
        const auto campo = tkvl::campo_yml(texto, patron);
        if (!campo || campo->empty()) continue;
        if (es_comilla(campo->front()) || es_comilla(campo->back())) __builtin_trap();
        if (campo->find('\n') != std::string::npos || texto.find(*campo) == std::string_view::npos) __builtin_trap();
        if (patron == patrones[3] && campo->find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
    }
    // The text itself as a pattern: a pattern that does not compile gives nothing.
    (void)tkvl::campo_yml(texto, texto);
    return 0;
}

#include "base/semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace tkvl {
namespace {

bool es_cifra(char c) { return c >= '0' && c <= '9'; }

bool solo_cifras(std::string_view texto) { return !texto.empty() && std::all_of(texto.begin(), texto.end(), es_cifra); }

bool identificador_valido(std::string_view texto) {
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) {
        return es_cifra(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

std::vector<std::string_view> partir(std::string_view texto, char separador) {
    std::vector<std::string_view> partes;
    while (true) {
        const auto corte = texto.find(separador);
        partes.push_back(texto.substr(0, corte));
        if (corte == std::string_view::npos) return partes;
        texto.remove_prefix(corte + 1);
    }
}

// A numeric identifier: digits, no leading zero, fits 64 bits.
Resultado<std::uint64_t> numero(std::string_view texto, std::string_view que) {
    if (!solo_cifras(texto)) return Fallo{"falta el número " + std::string(que)};
    if (texto.size() > 1 && texto.front() == '0') return Fallo{"el número " + std::string(que) + " empieza por cero"};
    std::uint64_t valor = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (error != std::errc() || fin != texto.data() + texto.size())
        return Fallo{"el número " + std::string(que) + " es demasiado grande"};
    return valor;
}

}  // namespace

Resultado<VersionSemantica> leer_version_semantica(std::string_view texto) {
    const auto rechazo = [&](const std::string& motivo) {
        return Fallo{"versión no válida «" + std::string(texto) + "»: " + motivo};
    };
    VersionSemantica version;
    std::string_view resto = texto;
    if (const auto mas = resto.find('+'); mas != std::string_view::npos) {
        const auto metadatos = resto.substr(mas + 1);
        for (const auto parte : partir(metadatos, '.'))
            if (!identificador_valido(parte)) return rechazo("metadatos de compilación mal formados");
        version.compilacion = std::string(metadatos);
        resto = resto.substr(0, mas);
    }
    if (const auto guion = resto.find('-'); guion != std::string_view::npos) {
        for (const auto parte : partir(resto.substr(guion + 1), '.')) {
            if (!identificador_valido(parte)) return rechazo("versión previa mal formada");
            if (solo_cifras(parte) && parte.size() > 1 && parte.front() == '0')
                return rechazo("un número de la versión previa empieza por cero");
            version.previa.emplace_back(parte);
        }
        resto = resto.substr(0, guion);
    }
    const auto nucleo = partir(resto, '.');
    if (nucleo.size() != 3) return rechazo("hacen falta tres números separados por puntos");
    const std::string_view nombres[] = {"mayor", "menor", "de parche"};
    std::uint64_t* destinos[] = {&version.mayor, &version.menor, &version.parche};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto leido = numero(nucleo[i], nombres[i]);
        if (!leido) return rechazo(leido.fallo());
        *destinos[i] = *leido;
    }
    return version;
}

std::strong_ordering comparar_precedencia(const VersionSemantica& a, const VersionSemantica& b) {
    if (auto c = std::tie(a.mayor, a.menor, a.parche) <=> std::tie(b.mayor, b.menor, b.parche); c != 0) return c;
    if (a.previa.empty() || b.previa.empty()) {
        if (a.previa.empty() == b.previa.empty()) return std::strong_ordering::equal;
        return a.previa.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const std::size_t comunes = std::min(a.previa.size(), b.previa.size());
    for (std::size_t i = 0; i < comunes; ++i) {
        const auto& x = a.previa[i];
        const auto& y = b.previa[i];
        const bool nx = solo_cifras(x), ny = solo_cifras(y);
        std::strong_ordering c = std::strong_ordering::equal;
        if (nx && ny) c = x.size() != y.size() ? x.size() <=> y.size() : x.compare(y) <=> 0;
        else if (nx != ny) c = nx ? std::strong_ordering::less : std::strong_ordering::greater;
        else c = x.compare(y) <=> 0;
        if (c != 0) return c;
    }
    return a.previa.size() <=> b.previa.size();
}

}  // namespace tkvl

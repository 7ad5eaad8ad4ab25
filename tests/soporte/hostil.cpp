#include "soporte/hostil.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <array>
#include <stdexcept>

namespace tkvl::prueba {
namespace {

constexpr std::size_t gib = std::size_t{1} << 30;

// Streams `total` zero bytes through a gzip encoder without ever holding them.
std::string gzip_de_ceros(std::size_t total) {
    z_stream flujo{};
    if (deflateInit2(&flujo, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    static const std::array<unsigned char, 1 << 16> ceros{};
    std::array<unsigned char, 1 << 16> trozo{};
    std::string salida;
    std::size_t quedan = total;
    int resultado = Z_OK;
    while (resultado != Z_STREAM_END) {
        const std::size_t ahora = std::min(quedan, ceros.size());
        flujo.next_in = const_cast<unsigned char*>(ceros.data());
        flujo.avail_in = static_cast<uInt>(ahora);
        quedan -= ahora;
        do {
            flujo.next_out = trozo.data();
            flujo.avail_out = static_cast<uInt>(trozo.size());
            resultado = deflate(&flujo, quedan == 0 ? Z_FINISH : Z_NO_FLUSH);
            salida.append(reinterpret_cast<const char*>(trozo.data()), trozo.size() - flujo.avail_out);
        } while (flujo.avail_out == 0 || (quedan == 0 && resultado != Z_STREAM_END));
    }
    deflateEnd(&flujo);
    return salida;
}

std::string brotli_de_ceros(std::size_t total) {
    BrotliEncoderState* estado = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    if (!estado) throw std::runtime_error("brotli");
    BrotliEncoderSetParameter(estado, BROTLI_PARAM_QUALITY, 5);
    static const std::array<std::uint8_t, 1 << 16> ceros{};
    std::array<std::uint8_t, 1 << 16> trozo{};
    std::string salida;
    std::size_t quedan = total;
    while (true) {
        const std::size_t ahora = std::min(quedan, ceros.size());
        std::size_t entrada = ahora;
        const std::uint8_t* siguiente = ceros.data();
        quedan -= ahora;
        const auto operacion = quedan == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        do {
            std::size_t libre = trozo.size();
            std::uint8_t* destino = trozo.data();
            if (!BrotliEncoderCompressStream(estado, operacion, &entrada, &siguiente, &libre, &destino, nullptr))
                throw std::runtime_error("brotli");
            salida.append(reinterpret_cast<const char*>(trozo.data()), trozo.size() - libre);
        } while (entrada > 0 || BrotliEncoderHasMoreOutput(estado));
        if (quedan == 0 && BrotliEncoderIsFinished(estado)) break;
    }
    BrotliEncoderDestroyInstance(estado);
    return salida;
}

std::string novedades_grandes() {
    const std::string una =
        R"({"id":1,"titulo":"Novedad repetida","fecha":"ahora","cuerpo":"Texto de relleno para una lista enorme."},)";
    std::string texto = R"({"novedades":[)";
    texto.reserve(50'000'000 + una.size());
    while (texto.size() < 50'000'000) texto += una;
    texto.back() = ']';
    texto += '}';
    return texto;
}

}  // namespace

std::optional<Hostil> hostil_por_nombre(std::string_view nombre) {
    if (nombre == "anidado") return Hostil::anidado_arrays;
    if (nombre == "anidado-objetos") return Hostil::anidado_objetos;
    if (nombre == "gzip") return Hostil::gzip;
    if (nombre == "brotli") return Hostil::brotli;
    if (nombre == "grande") return Hostil::grande;
    if (nombre == "goteo") return Hostil::goteo;
    return std::nullopt;
}

std::string json_anidado(std::size_t niveles, bool objetos) {
    const std::string_view abrir = objetos ? R"({"a":)" : "[";
    const char cerrar = objetos ? '}' : ']';
    std::string texto;
    texto.reserve(niveles * (abrir.size() + 1) + 1);
    for (std::size_t i = 0; i < niveles; ++i) texto += abrir;
    texto += objetos ? "1" : "";
    texto.append(niveles, cerrar);
    return texto;
}

RespuestaPrueba respuesta_hostil(Hostil tipo) {
    // Built once per process: the bombs take a moment to make.
    RespuestaPrueba respuesta;
    switch (tipo) {
        case Hostil::anidado_arrays: respuesta.cuerpo = json_anidado(100'000, false); break;
        case Hostil::anidado_objetos: respuesta.cuerpo = json_anidado(100'000, true); break;
        case Hostil::gzip: {
            static const std::string bomba = gzip_de_ceros(gib);
            respuesta.cuerpo = bomba;
            respuesta.codificacion = "gzip";
            break;
        }
        case Hostil::brotli: {
            static const std::string bomba = brotli_de_ceros(gib);
            respuesta.cuerpo = bomba;
            respuesta.codificacion = "br";
            break;
        }
        case Hostil::grande: {
            static const std::string lista = novedades_grandes();
            respuesta.cuerpo = lista;
            break;
        }
        case Hostil::goteo:
            respuesta.cuerpo = R"({"novedades":[],"relleno":"el resto llega un byte por segundo"})";
            respuesta.trozo = 1;
            respuesta.pausa_trozo = std::chrono::seconds(1);
            break;
    }
    return respuesta;
}

}  // namespace tkvl::prueba

// Data protection on Linux: AES-256-GCM under a random per-user key kept in a 0600 file
// outside the launcher's data folder (TKVL_CLAVE_PROTECCION, else
// $XDG_DATA_HOME/toravel-kelvane/clave-proteccion). A blob copied to another user or
// machine meets another key and does not read.
#include "plataforma/proteccion.hpp"

#include "plataforma/archivo.hpp"
#include "plataforma/linux/sistema/error.hpp"
#include "plataforma/linux/sistema/xdg.hpp"
#include "plataforma/sistema.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tkvl::plataforma {
namespace {

constexpr std::uint8_t version_formato = 1;
constexpr std::size_t largo_clave = 32, largo_nonce = 12, largo_etiqueta = 16;
constexpr std::string_view contexto = "tkvl-proteccion-1";

using Clave = std::array<std::uint8_t, largo_clave>;

Resultado<std::filesystem::path> ruta_clave() {
    if (auto propia = variable_entorno("TKVL_CLAVE_PROTECCION"); propia && !propia->empty())
        return std::filesystem::path(*propia);
    const auto base = carpeta_xdg_datos();
    if (!base) return Fallo{"no hay carpeta de datos para la clave de protección"};
    return *base / "toravel-kelvane" / "clave-proteccion";
}

// Only a regular file of this user that nobody else may read, holding exactly one key;
// the file at the name itself, never what a link there points to.
Resultado<Clave> leer_clave(const std::filesystem::path& ruta) {
    auto archivo = ArchivoExterno::abrir(ruta, Enlaces::rechazar);
    if (!archivo) return Fallo{"clave de protección: " + archivo.fallo()};
    if (!archivo->privado()) return Fallo{"la clave de protección la pueden leer otros"};
    if (archivo->tamano() != largo_clave) return Fallo{"la clave de protección no mide 32 bytes"};
    const auto bytes = archivo->leer_en(0, largo_clave);
    if (!bytes) return Fallo{"clave de protección: " + bytes.fallo()};
    Clave clave{};
    std::copy(bytes->begin(), bytes->end(), clave.begin());
    return clave;
}

// Writes a fresh key under a temporary name and links it in place, so that two
// processes that create it at once end up with the same key.
Resultado<Clave> crear_clave(const std::filesystem::path& ruta) {
    std::error_code error;
    // Only a folder made here is narrowed: an existing one (the home folder, say) is not ours.
    if (std::filesystem::create_directories(ruta.parent_path(), error)) ::chmod(ruta.parent_path().c_str(), 0700);
    Clave clave{};
    if (RAND_bytes(clave.data(), static_cast<int>(clave.size())) != 1) return Fallo{"no hay bytes aleatorios"};
    std::string temporal = ruta.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0) return Fallo{"clave de protección: " + error_sistema()};
    const bool escrita = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, clave.data(), clave.size()) == static_cast<ssize_t>(clave.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    const bool enlazada = escrita && ::link(temporal.c_str(), ruta.c_str()) == 0;
    const int error_enlace = errno;
    const bool ya_habia = escrita && !enlazada && error_enlace == EEXIST;
    ::unlink(temporal.c_str());
    if (!escrita) return Fallo{"no se puede escribir la clave de protección"};
    if (!enlazada && !ya_habia) return Fallo{"clave de protección: " + error_sistema(error_enlace)};
    return leer_clave(ruta);
}

Resultado<Clave> clave_usuario(bool crear) {
    const auto ruta = ruta_clave();
    if (!ruta) return Fallo{ruta.fallo()};
    auto clave = leer_clave(*ruta);
    if (clave) return clave;
    std::error_code error;
    if (!crear || std::filesystem::symlink_status(*ruta, error).type() != std::filesystem::file_type::not_found)
        return clave;
    return crear_clave(*ruta);
}

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* aad() { return reinterpret_cast<const unsigned char*>(contexto.data()); }

}  // namespace

Resultado<std::vector<std::uint8_t>> proteger_datos(std::span<const std::uint8_t> datos) {
    if (datos.size() > INT_MAX - 64) return Fallo{"los datos son demasiado grandes para protegerlos"};
    const auto clave = clave_usuario(true);
    if (!clave) return Fallo{clave.fallo()};
    std::vector<std::uint8_t> blob(1 + largo_nonce + datos.size() + largo_etiqueta);
    blob[0] = version_formato;
    std::uint8_t* nonce = blob.data() + 1;
    std::uint8_t* cifrado = nonce + largo_nonce;
    if (RAND_bytes(nonce, static_cast<int>(largo_nonce)) != 1) return Fallo{"no hay bytes aleatorios"};

    Contexto ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int largo = 0, final = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave->data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &largo, aad(), static_cast<int>(contexto.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cifrado, &largo, datos.data(), static_cast<int>(datos.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cifrado + largo, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(largo_etiqueta),
                            cifrado + datos.size()) != 1)
        return Fallo{"el cifrado ha fallado"};
    return blob;
}

Resultado<std::vector<std::uint8_t>> desproteger_datos(std::span<const std::uint8_t> blob) {
    if (blob.size() < 1 + largo_nonce + largo_etiqueta || blob.size() > INT_MAX || blob[0] != version_formato)
        return Fallo{"los datos protegidos no tienen el formato"};
    const auto clave = clave_usuario(false);
    if (!clave) return Fallo{clave.fallo()};
    const std::uint8_t* nonce = blob.data() + 1;
    const std::uint8_t* cifrado = nonce + largo_nonce;
    const std::size_t largo_cifrado = blob.size() - 1 - largo_nonce - largo_etiqueta;
    std::array<std::uint8_t, largo_etiqueta> etiqueta{};
    std::copy_n(cifrado + largo_cifrado, largo_etiqueta, etiqueta.begin());

    std::vector<std::uint8_t> claro(largo_cifrado);
    Contexto ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The associated data's count stays apart: with nothing to decrypt, `largo` must be
    // 0 where the final call writes (an empty vector's data may be null).
    int largo_aad = 0, largo = 0, final = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave->data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &largo_aad, aad(), static_cast<int>(contexto.size())) != 1 ||
        // A null output would make the update count as associated data.
        (largo_cifrado > 0 &&
         EVP_DecryptUpdate(ctx.get(), claro.data(), &largo, cifrado, static_cast<int>(largo_cifrado)) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(largo_etiqueta), etiqueta.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), claro.data() + largo, &final) != 1)
        return Fallo{"los datos protegidos están dañados o son de otro usuario"};
    return claro;
}

}  // namespace tkvl::plataforma

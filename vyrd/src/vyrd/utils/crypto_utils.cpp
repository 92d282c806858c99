#include "vyrd/utils/crypto_utils.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "vyrd/utils/encoding.h"

namespace vyrd {

std::string secretKeyFor(const std::string& appClientId, char filler) {
  if (appClientId.size() > 32) throw std::invalid_argument("app client id longer than 32 bytes");
  std::string key = appClientId;
  key.resize(32, filler);
  return key;
}

std::string decryptValue(const std::string& encrypted, const std::string& appClientId,
                         char filler) {
  auto colon = encrypted.find(':');
  if (colon == std::string::npos || encrypted.find(':', colon + 1) != std::string::npos) {
    throw std::invalid_argument("Invalid encrypted input format");
  }
  const std::string cipher = base64Decode(std::string_view(encrypted).substr(0, colon));
  const std::string iv = base64Decode(std::string_view(encrypted).substr(colon + 1));
  if (iv.size() != 16) throw std::invalid_argument("initialisation vector is not 16 bytes");
  const std::string key = secretKeyFor(appClientId, filler);

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  std::vector<unsigned char> plain(cipher.size() + 16);
  int written = 0;
  int tail = 0;
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &written,
                        reinterpret_cast<const unsigned char*>(cipher.data()),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &tail) != 1) {
    throw std::runtime_error("decryption failed");
  }
  std::size_t size = static_cast<std::size_t>(written + tail);
  // PKCS7: the last byte gives the pad length (1..16); every pad byte carries it.
  if (size == 0 || size % 16 != 0) throw std::invalid_argument("invalid padding");
  unsigned pad = plain[size - 1];
  if (pad == 0 || pad > 16) throw std::invalid_argument("invalid padding");
  for (std::size_t i = size - pad; i < size; ++i) {
    if (plain[i] != pad) throw std::invalid_argument("invalid padding");
  }
  return std::string(reinterpret_cast<const char*>(plain.data()), size - pad);
}

}  // namespace vyrd

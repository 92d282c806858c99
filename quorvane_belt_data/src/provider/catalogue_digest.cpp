#include "provider/catalogue_digest.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace quorvane::CatalogueDigest {

std::string sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0F]);
  }
  return text;
}

std::string digestText(std::string_view content, std::string_view fileName) {
  return sha256Hex(content) + "  " + std::string(fileName) + "\n";
}

bool matches(std::string_view digest, std::string_view content, std::string_view fileName) {
  if (!digest.empty() && digest.back() == '\n') digest.remove_suffix(1);
  if (!digest.empty() && digest.back() == '\r') digest.remove_suffix(1);
  const std::string expected = digestText(content, fileName);
  return digest == std::string_view(expected).substr(0, expected.size() - 1);
}

}  // namespace quorvane::CatalogueDigest

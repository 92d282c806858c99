#include "quorvane_belt_data/provider/catalogue_digest.h"

#include <array>
#include <cstdint>

namespace quorvane::CatalogueDigest {

namespace {

std::string hexOf(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0F]);
  }
  return text;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.hex();
}

Sha256::Sha256() {
  sha256_init(&context_);
}

void Sha256::update(std::string_view bytes) {
  if (bytes.empty()) return;  // its data may be null, which the copy inside must not be given
  sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string Sha256::hex() {
  std::array<unsigned char, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context_, digest.size(), digest.data());
  return hexOf(digest.data(), static_cast<unsigned int>(digest.size()));
}

std::string digestText(std::string_view content, std::string_view fileName) {
  return sha256Hex(content) + "  " + std::string(fileName) + "\n";
}

bool matches(std::string_view digest, std::string_view content, std::string_view fileName) {
  return matchesHex(digest, sha256Hex(content), fileName);
}

bool matchesHex(std::string_view digest, std::string_view contentHex, std::string_view fileName) {
  if (!digest.empty() && digest.back() == '\n') digest.remove_suffix(1);
  if (!digest.empty() && digest.back() == '\r') digest.remove_suffix(1);
  const std::string expected = std::string(contentHex) + "  " + std::string(fileName);
  return digest == expected;
}

}  // namespace quorvane::CatalogueDigest

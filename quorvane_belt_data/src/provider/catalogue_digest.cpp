/*
 * Computes SHA-256 digests as lower-case hex, in one call for bytes held whole or through an
 * object fed in pieces, and builds and compares digest texts that pair the hex with a file name.
 * Both ways of hashing end in the same hex conversion. A failed library call is thrown as
 * std::runtime_error, while a digest that differs is just a false result.
 */
#include "provider/catalogue_digest.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace quorvane::CatalogueDigest {

namespace {

// The high half of a byte is written first, so 0xAF becomes "af".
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
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hexOf(digest.data(), length);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr ||
      EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr) != 1) {
    // The destructor does not run when a constructor throws, so the context is freed here;
    // EVP_MD_CTX_free accepts null.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
    throw std::runtime_error("SHA-256 failed");
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
}

// Finalises the context, so it is called once, after the last update.
std::string Sha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &length) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hexOf(digest.data(), length);
}

std::string digestText(std::string_view content, std::string_view fileName) {
  return sha256Hex(content) + "  " + std::string(fileName) + "\n";
}

bool matches(std::string_view digest, std::string_view content, std::string_view fileName) {
  return matchesHex(digest, sha256Hex(content), fileName);
}

bool matchesHex(std::string_view digest, std::string_view contentHex, std::string_view fileName) {
  // The line feed goes before the carriage return, so "\r\n" and "\n" endings both match.
  if (!digest.empty() && digest.back() == '\n') digest.remove_suffix(1);
  if (!digest.empty() && digest.back() == '\r') digest.remove_suffix(1);
  const std::string expected = std::string(contentHex) + "  " + std::string(fileName);
  return digest == expected;
}

}  // namespace quorvane::CatalogueDigest

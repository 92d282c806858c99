#include "service_emulator/crypto_util.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace service_emulator {
namespace {

constexpr std::uint64_t kScryptR = 8;
constexpr std::uint64_t kScryptP = 1;
constexpr std::size_t kHashBytes = 32;

std::string scrypt(std::string_view password, std::string_view salt, std::uint64_t n,
                   std::uint64_t r, std::uint64_t p) {
  std::string out(kHashBytes, '\0');
  if (EVP_PBE_scrypt(password.data(), password.size(),
                     reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), n, r, p,
                     64ull * 1024 * 1024, reinterpret_cast<unsigned char*>(out.data()),
                     out.size()) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return out;
}

std::string aesKey(std::string_view appClientId, char filler) {
  std::string key(appClientId.substr(0, 32));
  key.resize(32, filler);
  return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string aesCtr(std::string_view key, std::string_view iv, std::string_view input) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(input.size() + 16, '\0');
  int len = 0;
  int total = 0;
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(input.data()),
                        static_cast<int>(input.size())) != 1) {
    throw std::runtime_error("AES-CTR failed");
  }
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) !=
      1) {
    throw std::runtime_error("AES-CTR failed");
  }
  out.resize(static_cast<std::size_t>(total + len));
  return out;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool pad = c == '=' && i + 2 >= text.size();
    if (!alnum && c != '+' && c != '/' && !pad) {
      return std::nullopt;
    }
  }
  std::string out(3 * text.size() / 4 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) {
    return std::nullopt;
  }
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding bytes as zeros; drop them.
  if (!text.empty() && text.back() == '=') {
    --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=') {
      --size;
    }
  }
  out.resize(size);
  return out;
}

std::string base64UrlEncode(std::string_view bytes) {
  std::string s = base64Encode(bytes);
  while (!s.empty() && s.back() == '=') {
    s.pop_back();
  }
  for (char& c : s) {
    if (c == '+') {
      c = '-';
    } else if (c == '/') {
      c = '_';
    }
  }
  return s;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '-') {
      c = '+';
    } else if (c == '_') {
      c = '/';
    } else if (c == '+' || c == '/' || c == '=') {
      return std::nullopt;
    }
  }
  if (s.size() % 4 == 1) {
    return std::nullopt;
  }
  while (s.size() % 4 != 0) {
    s.push_back('=');
  }
  return base64Decode(s);
}

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("random source failed");
  }
  return out;
}

std::string randomDigits(std::size_t count) {
  std::string out;
  while (out.size() < count) {
    const auto b = static_cast<unsigned char>(randomBytes(1)[0]);
    if (b < 250) {  // rejection sampling keeps the digits uniform
      out.push_back(static_cast<char>('0' + b % 10));
    }
  }
  return out;
}

std::string randomId() {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string bytes = randomBytes(16);
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), md.data(), &len);
  return std::string(reinterpret_cast<const char*>(md.data()), len);
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> md{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : md) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password, std::uint64_t cost) {
  const std::string salt = randomBytes(16);
  return "scrypt$" + std::to_string(cost) + "$" + std::to_string(kScryptR) + "$" +
         std::to_string(kScryptP) + "$" + base64Encode(salt) + "$" +
         base64Encode(scrypt(password, salt, cost, kScryptR, kScryptP));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto pos = stored.find('$', start);
    parts.emplace_back(stored.substr(start, pos == std::string_view::npos ? pos : pos - start));
    if (pos == std::string_view::npos) {
      break;
    }
    start = pos + 1;
  }
  if (parts.size() != 6 || parts[0] != "scrypt") {
    return false;
  }
  try {
    const auto n = std::stoull(parts[1]);
    const auto r = std::stoull(parts[2]);
    const auto p = std::stoull(parts[3]);
    const auto salt = base64Decode(parts[4]);
    const auto expected = base64Decode(parts[5]);
    if (!salt || !expected) {
      return false;
    }
    return constantTimeEquals(scrypt(password, *salt, n, r, p), *expected);
  } catch (const std::exception&) {
    return false;
  }
}

std::string encryptValue(std::string_view plain, std::string_view appClientId, char filler) {
  const std::size_t pad = 16 - plain.size() % 16;
  std::string padded(plain);
  padded.append(pad, static_cast<char>(pad));
  const std::string iv = randomBytes(16);
  const std::string cipher = aesCtr(aesKey(appClientId, filler), iv, padded);
  return base64Encode(cipher) + ":" + base64Encode(iv);
}

std::optional<std::string> decryptValue(std::string_view encrypted, std::string_view appClientId,
                                        char filler) {
  const auto colon = encrypted.find(':');
  if (colon == std::string_view::npos || encrypted.find(':', colon + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto cipher = base64Decode(encrypted.substr(0, colon));
  const auto iv = base64Decode(encrypted.substr(colon + 1));
  if (!cipher || !iv || iv->size() != 16 || cipher->empty() || cipher->size() % 16 != 0) {
    return std::nullopt;
  }
  std::string plain = aesCtr(aesKey(appClientId, filler), *iv, *cipher);
  const auto pad = static_cast<unsigned char>(plain.back());
  if (pad == 0 || pad > 16) {
    return std::nullopt;
  }
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i) {
    if (static_cast<unsigned char>(plain[i]) != pad) {
      return std::nullopt;
    }
  }
  plain.resize(plain.size() - pad);
  return plain;
}

}  // namespace service_emulator

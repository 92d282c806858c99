// The digest and the cipher of the catalogue files against OpenSSL's, byte for byte, and the digest
// against its published values.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"

namespace quorvane {
namespace {

// Bytes of every value, in an order that is not a pattern of the block size.
std::string someBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

std::string opensslSha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr),
            1);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string opensslAes256Ctr(std::string_view input, std::string_view key, std::string_view iv) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  std::string output(input.size(), '\0');
  int written = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(context, EVP_aes_256_ctr(), nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())),
            1);
  EXPECT_EQ(EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(output.data()), &written,
                              reinterpret_cast<const unsigned char*>(input.data()),
                              static_cast<int>(input.size())),
            1);
  EVP_CIPHER_CTX_free(context);
  return output;
}

// Piece sizes that start and end pieces inside, at and across block boundaries.
const std::vector<std::size_t> kPieces = {1, 3, 15, 16, 17, 63, 64, 65, 127, 200};

TEST(CatalogueCrypto, Sha256MatchesThePublishedDigests) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(CatalogueDigest::sha256Hex(c.text), c.digest);
  }
}

TEST(CatalogueCrypto, Sha256InAnyPiecesMatchesOpenssl) {
  for (std::size_t size = 0; size <= 300; ++size) {
    const std::string bytes = someBytes(size, static_cast<std::uint32_t>(size));
    const std::string expected = opensslSha256Hex(bytes);
    ASSERT_EQ(CatalogueDigest::sha256Hex(bytes), expected) << size;
    for (std::size_t piece : kPieces) {
      CatalogueDigest::Sha256 hash;
      for (std::size_t at = 0; at < size; at += piece) {
        hash.update(std::string_view(bytes).substr(at, piece));
      }
      ASSERT_EQ(hash.hex(), expected) << size << " in pieces of " << piece;
    }
  }
  const std::string large = someBytes(std::size_t{3} << 20, 7);
  EXPECT_EQ(CatalogueDigest::sha256Hex(large), opensslSha256Hex(large));
}

TEST(CatalogueCrypto, Aes256CtrInAnyPiecesMatchesOpenssl) {
  const std::string key = someBytes(32, 1);
  // Counters whose carry crosses no byte, one byte, the two halves and the whole block.
  const std::vector<std::string> ivs = {someBytes(16, 2), std::string(15, '\x11') + "\xfe",
                                        std::string(8, '\x22') + std::string(8, '\xff'),
                                        std::string(16, '\xff')};
  for (const std::string& iv : ivs) {
    for (std::size_t size = 0; size <= 300; ++size) {
      const std::string plain = someBytes(size, static_cast<std::uint32_t>(size + 9));
      const std::string expected = opensslAes256Ctr(plain, key, iv);
      ASSERT_EQ(CatalogueCipher::aes256Ctr(plain, key, iv), expected) << size;
      for (std::size_t piece : kPieces) {
        CatalogueCipher::Aes256CtrStream stream(key, iv);
        std::string text = plain;
        for (std::size_t at = 0; at < size; at += piece) {
          stream.applyInPlace(text.data() + at, std::min(piece, size - at));
        }
        ASSERT_EQ(text, expected) << size << " in pieces of " << piece;
      }
    }
  }
  const std::string large = someBytes(std::size_t{1} << 20, 3);
  EXPECT_EQ(CatalogueCipher::aes256Ctr(large, key, ivs[2]), opensslAes256Ctr(large, key, ivs[2]));
}

}  // namespace
}  // namespace quorvane

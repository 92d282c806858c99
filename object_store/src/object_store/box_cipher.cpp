/*
 * Encrypts and authenticates byte strings with AES-256-GCM through OpenSSL's EVP interface. seal
 * produces one self-contained buffer and open takes it apart again, given the same key and
 * associated data. Each call creates its own cipher context and only reads the key, so calls share
 * no changing state. Failures to encrypt or to obtain random bytes throw, while a buffer that does
 * not verify gives an empty result.
 */
#include "object_store/box_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

#include "object_store/store_error.h"

namespace object_store {

namespace {

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

CtxPtr newContext() {
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw StoreError(StoreError::Kind::io, "Cipher context could not be created.");
  return ctx;
}

void randomBytes(std::uint8_t* out, std::size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    throw StoreError(StoreError::Kind::io, "Secure random bytes are not available.");
  }
}

}  // namespace

BoxCipher::BoxCipher(const std::vector<std::uint8_t>& key) {
  if (key.size() != kKeySize) {
    throw StoreError(StoreError::Kind::invalidArgument, "A box key must be 32 bytes long.");
  }
  std::memcpy(key_, key.data(), kKeySize);
}

// Every copy holds its own key bytes, and its destructor wipes them separately.
BoxCipher::BoxCipher(const BoxCipher& other) {
  std::memcpy(key_, other.key_, kKeySize);
}

BoxCipher::~BoxCipher() {
  // A plain memset on memory about to die may be optimised away; OPENSSL_cleanse is not.
  OPENSSL_cleanse(key_, kKeySize);
}

std::vector<std::uint8_t> BoxCipher::seal(const std::vector<std::uint8_t>& plaintext,
                                          const std::vector<std::uint8_t>& associatedData) const {
  // GCM ciphertext is as long as its plaintext. For 5 bytes the buffer has 12 + 5 + 16 = 33, with
  // the ciphertext at offset 12 and the tag at 17.
  std::vector<std::uint8_t> out(kNonceSize + plaintext.size() + kTagSize);
  // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
  randomBytes(out.data(), kNonceSize);
  CtxPtr ctx = newContext();
  int len = 0;
  // The update with a null output feeds in the associated data, which must come before the
  // plaintext. The tag can be fetched only after the final step.
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_, out.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, associatedData.data(),
                              static_cast<int>(associatedData.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                out.data() + kNonceSize + plaintext.size()) == 1;
  if (!ok) throw StoreError(StoreError::Kind::io, "A record could not be encrypted.");
  return out;
}

std::optional<std::vector<std::uint8_t>> BoxCipher::open(
    const std::vector<std::uint8_t>& sealed,
    const std::vector<std::uint8_t>& associatedData) const {
  // Without this check the subtraction below would wrap for inputs under 28 bytes. Exactly 28 is
  // valid and means an empty plaintext.
  if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
  const std::size_t textSize = sealed.size() - kNonceSize - kTagSize;
  std::vector<std::uint8_t> plain(textSize);
  std::uint8_t tag[kTagSize];
  std::memcpy(tag, sealed.data() + kNonceSize + textSize, kTagSize);
  CtxPtr ctx = newContext();
  int len = 0;
  // The final step compares the tag, so the expected one has to be set before it.
  const bool ok =
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_, sealed.data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, associatedData.data(),
                        static_cast<int>(associatedData.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), plain.data(), &len, sealed.data() + kNonceSize,
                        static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &len) == 1;
  if (!ok) {
    // Decryption has already filled the buffer before the tag is checked, so the unverified text
    // is wiped and not returned.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

std::vector<std::uint8_t> generateSecureKey() {
  std::vector<std::uint8_t> key(BoxCipher::kKeySize);
  randomBytes(key.data(), key.size());
  return key;
}

}  // namespace object_store

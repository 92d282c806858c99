// AES-256-GCM sealing of single records: a fresh random 12-byte nonce per record, the 16-byte
// tag after the ciphertext, caller-given associated data bound into the tag.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace object_store {

class BoxCipher {
 public:
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kNonceSize = 12;
  static constexpr std::size_t kTagSize = 16;

  // StoreError (invalidArgument) unless the key has exactly 32 bytes.
  explicit BoxCipher(const std::vector<std::uint8_t>& key);
  ~BoxCipher();
  BoxCipher(const BoxCipher& other);
  BoxCipher& operator=(const BoxCipher&) = delete;

  // nonce || ciphertext || tag.
  std::vector<std::uint8_t> seal(const std::vector<std::uint8_t>& plaintext,
                                 const std::vector<std::uint8_t>& associatedData) const;
  // None when the bytes were changed, the associated data differs or the key is another.
  std::optional<std::vector<std::uint8_t>> open(
      const std::vector<std::uint8_t>& sealed,
      const std::vector<std::uint8_t>& associatedData) const;

 private:
  std::uint8_t key_[kKeySize];
};

// 32 bytes from the operating system's secure random source.
std::vector<std::uint8_t> generateSecureKey();

}  // namespace object_store

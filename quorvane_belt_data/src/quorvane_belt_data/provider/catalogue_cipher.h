#pragma once

// The catalogue file format: standard base64 text of AES-256-CTR ciphertext whose plaintext
// carries PKCS #7 padding. The counter block starts at the file's initialisation vector and
// counts as one 128-bit big-endian number. The key is the catalogue key text right-padded
// with blanks to 32 characters, as UTF-8.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nettle/aes.h>

namespace quorvane {

// Any failure of the format or of the cipher; the message says what went wrong.
class CatalogueCipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace CatalogueCipher {

// Strict standard base64: length a multiple of 4, '=' padding only at the end, no blanks.
std::string base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);
// base64Decode without its vector loop, one group of four characters at a time: the same
// bytes and errors, for comparing the two.
std::string base64DecodeScalar(std::string_view text);

// Key bytes of a key text: padded with blanks to 32 characters (code points), then UTF-8.
// A text longer than 32 characters, or one with non-ASCII characters, does not give 32 bytes
// and fails.
std::string keyBytes(std::string_view keyText);

// AES-256 in counter mode; the same operation encrypts and decrypts. `key` must hold 32
// bytes and `iv` 16.
std::string aes256Ctr(std::string_view input, std::string_view key, std::string_view iv);

// PKCS #7 to a multiple of 16 bytes: always 1 to 16 pad bytes.
std::string pkcs7Pad(std::string_view bytes);

// Checks and removes PKCS #7 padding; the length must be a positive multiple of 16.
std::string pkcs7Unpad(std::string_view bytes);

// Decodes UTF-8, replacing each maximal invalid sequence with U+FFFD.
std::string repairUtf8(std::string_view bytes);

// The same steps on a buffer of their own, without a second copy of it: `bytes` is replaced by
// the result; on failure its contents are unspecified.
void base64DecodeInPlace(std::string& bytes);
// Decodes `text` into `bytes` (replaced), using the room it already has.
void base64DecodeInto(std::string_view text, std::string& bytes);
void aes256CtrInPlace(std::string& bytes, std::string_view key, std::string_view iv);
void pkcs7UnpadInPlace(std::string& bytes);
void repairUtf8InPlace(std::string& bytes);

// The same steps on memory the caller owns. base64DecodeTo writes at most text.size() / 4 * 3
// bytes to `out` (which may be text.data()) and returns their count.
std::size_t base64DecodeTo(std::string_view text, char* out);
void aes256CtrInPlace(char* bytes, std::size_t size, std::string_view key, std::string_view iv);
// The length without the PKCS #7 padding; fails as pkcs7Unpad does.
std::size_t pkcs7UnpaddedSize(std::string_view bytes);
// Whether the bytes are valid UTF-8 throughout (repairUtf8 would leave them unchanged).
bool isValidUtf8(std::string_view bytes);

// Base64 text decoded piece by piece, with the result and the error base64Decode gives for the
// whole text. Every piece but the last must be a multiple of 4 characters long.
class Base64PieceDecoder {
 public:
  explicit Base64PieceDecoder(std::size_t totalLength);
  // Decodes the next piece to `out` (room for piece.size() / 4 * 3 bytes) and returns the byte
  // count; after an error nothing more is decoded and finish() tells it.
  std::size_t decode(std::string_view piece, bool last, char* out);
  // Throws the CatalogueCipherError of the whole text, if any.
  void finish() const;
  // Whether an error has been met so far (finish() would throw).
  bool failed() const;

 private:
  std::size_t offset_ = 0;
  std::string lengthError_;
  std::string paddingError_;
  std::string characterError_;
};

// AES-256 in counter mode over consecutive pieces of one text, of any sizes: the pieces come out
// as aes256Ctr gives the whole text. `key` must hold 32 bytes and `iv` 16.
class Aes256CtrStream {
 public:
  Aes256CtrStream(std::string_view key, std::string_view iv);
  Aes256CtrStream(const Aes256CtrStream&) = delete;
  Aes256CtrStream& operator=(const Aes256CtrStream&) = delete;
  ~Aes256CtrStream();
  void applyInPlace(char* bytes, std::size_t size);

 private:
  aes256_ctx key_;
  unsigned char counter_[16];
  unsigned char stream_[16];  // the key stream of the block last begun
  std::size_t streamUsed_ = 16;
};

// Whole file: plain text -> base64 file content, and back.
std::string encryptFile(std::string_view plainText, std::string_view keyText,
                        std::string_view ivBase64);
std::string decryptFile(std::string_view content, std::string_view keyText,
                        std::string_view ivBase64);

}  // namespace CatalogueCipher
}  // namespace quorvane

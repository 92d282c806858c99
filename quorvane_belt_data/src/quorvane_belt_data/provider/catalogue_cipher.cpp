#include "quorvane_belt_data/provider/catalogue_cipher.h"

#include <nettle/aes.h>
#include <nettle/ctr.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_BASE64_SSSE3 1
#endif

namespace quorvane::CatalogueCipher {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeyLength = 32;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = decodeTable();

}  // namespace

namespace {

std::string lengthError(std::size_t length) {
  return "Invalid base64 text: length " + std::to_string(length) + " is not a multiple of 4";
}

constexpr const char* kTooMuchPadding = "Invalid base64 text: too much padding";

std::size_t paddingOf(std::string_view text) {
  std::size_t padding = 0;
  while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  return padding;
}

#ifdef QV_BASE64_SSSE3
// Sixteen characters at a time while at least `length` - 24 remain, so that each 16-byte store
// (12 bytes of result, 4 of zeros) stays inside the text.size() / 4 * 3 bytes of `out`; in
// place it only overwrites characters already loaded. Stops at the first block holding a
// character outside the alphabet and returns how many characters it decoded: the scalar loop
// decodes the rest and tells the offset of the bad character.
__attribute__((target("ssse3"))) std::size_t decodeBase64Ssse3(const char* text, std::size_t length,
                                                               char* out) {
  // A character is valid when the masks of its low and high nibbles share no bit.
  const __m128i lowNibbleMasks = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                               0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m128i highNibbleMasks = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  // What to add to a character to get its value, by its high nibble ('/' uses entry 1).
  const __m128i shifts = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i slashes = _mm_set1_epi8(0x2F);
  const __m128i pairWeights = _mm_set1_epi32(0x01400140);
  const __m128i quadWeights = _mm_set1_epi32(0x00011000);
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t start = 0;
  std::size_t written = 0;
  for (; start + 24 <= length; start += 16, written += 12) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start));
    const __m128i highNibbles = _mm_and_si128(_mm_srli_epi32(block, 4), slashes);
    const __m128i lowNibbles = _mm_and_si128(block, slashes);
    const __m128i high = _mm_shuffle_epi8(highNibbleMasks, highNibbles);
    const __m128i low = _mm_shuffle_epi8(lowNibbleMasks, lowNibbles);
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_and_si128(low, high), _mm_setzero_si128())) != 0) {
      break;
    }
    const __m128i isSlash = _mm_cmpeq_epi8(block, slashes);
    block = _mm_add_epi8(block, _mm_shuffle_epi8(shifts, _mm_add_epi8(isSlash, highNibbles)));
    // Four 6-bit values to one 24-bit number per group, then its bytes high first.
    const __m128i pairs = _mm_maddubs_epi16(block, pairWeights);
    const __m128i groups = _mm_madd_epi16(pairs, quadWeights);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), _mm_shuffle_epi8(groups, order));
  }
  return start;
}

// Asked on first use, not in a static initialiser: a load may run before this file's
// initialisers have (and before the compiler's own processor check).
bool hasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}
#endif

// Decodes `text` into `out` and returns the byte count. `out` may be text.data(): every byte is
// written behind the characters it came from. `text` starts `offset` characters into the whole
// text (for the offsets in errors); only the end of the whole text (`last`) may hold padding.
// `vector` allows the SSSE3 loop where the processor has it.
std::size_t decodeBase64Into(std::string_view text, char* out, std::size_t offset = 0,
                             bool last = true, bool vector = true) {
  if (text.size() % 4 != 0) throw CatalogueCipherError(lengthError(text.size()));
  const std::size_t padding = last ? paddingOf(text) : 0;
  if (padding > 2) throw CatalogueCipherError(kTooMuchPadding);
  std::size_t written = 0;
  const std::size_t length = text.size() - padding;
  std::size_t start = 0;
#ifdef QV_BASE64_SSSE3
  if (vector && hasSsse3()) {
    start = decodeBase64Ssse3(text.data(), length, out);
    written = start / 4 * 3;
  }
#else
  (void)vector;
#endif
  // Whole groups of four characters next; any character outside the alphabet leaves the
  // group to the loop below, which tells its offset.
  for (; start + 4 <= length; start += 4) {
    const std::int8_t a = kDecode[static_cast<unsigned char>(text[start])];
    const std::int8_t b = kDecode[static_cast<unsigned char>(text[start + 1])];
    const std::int8_t c = kDecode[static_cast<unsigned char>(text[start + 2])];
    const std::int8_t d = kDecode[static_cast<unsigned char>(text[start + 3])];
    if ((a | b | c | d) < 0) break;
    const std::uint32_t bits = (static_cast<std::uint32_t>(a) << 18) |
                               (static_cast<std::uint32_t>(b) << 12) |
                               (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
    out[written++] = static_cast<char>((bits >> 16) & 0xFF);
    out[written++] = static_cast<char>((bits >> 8) & 0xFF);
    out[written++] = static_cast<char>(bits & 0xFF);
  }
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = start; i < length; ++i) {
    std::int8_t value = kDecode[static_cast<unsigned char>(text[i])];
    if (value < 0) {
      throw CatalogueCipherError("Invalid base64 text: unexpected character at offset " +
                                 std::to_string(offset + i));
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      out[written++] = static_cast<char>((bits >> 16) & 0xFF);
      out[written++] = static_cast<char>((bits >> 8) & 0xFF);
      out[written++] = static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  if (count == 3) {  // one '='
    out[written++] = static_cast<char>((bits >> 10) & 0xFF);
    out[written++] = static_cast<char>((bits >> 2) & 0xFF);
  } else if (count == 2) {  // "=="
    out[written++] = static_cast<char>((bits >> 4) & 0xFF);
  }
  return written;
}

}  // namespace

std::string base64Decode(std::string_view text) {
  std::string bytes(text.size() / 4 * 3, '\0');
  bytes.resize(decodeBase64Into(text, bytes.data()));
  return bytes;
}

void base64DecodeInPlace(std::string& bytes) {
  bytes.resize(decodeBase64Into(bytes, bytes.data()));
}

void base64DecodeInto(std::string_view text, std::string& bytes) {
  bytes.resize(text.size() / 4 * 3);
  bytes.resize(decodeBase64Into(text, bytes.data()));
}

std::size_t base64DecodeTo(std::string_view text, char* out) {
  return decodeBase64Into(text, out);
}

std::string base64DecodeScalar(std::string_view text) {
  std::string bytes(text.size() / 4 * 3, '\0');
  bytes.resize(decodeBase64Into(text, bytes.data(), 0, true, false));
  return bytes;
}

Base64PieceDecoder::Base64PieceDecoder(std::size_t totalLength) {
  if (totalLength % 4 != 0) lengthError_ = lengthError(totalLength);
}

std::size_t Base64PieceDecoder::decode(std::string_view piece, bool last, char* out) {
  const std::size_t offset = offset_;
  offset_ += piece.size();
  if (!lengthError_.empty()) return 0;
  if (last && paddingOf(piece) > 2) paddingError_ = kTooMuchPadding;
  if (!paddingError_.empty() || !characterError_.empty()) return 0;
  try {
    return decodeBase64Into(piece, out, offset, last);
  } catch (const CatalogueCipherError& error) {
    characterError_ = error.what();
    return 0;
  }
}

void Base64PieceDecoder::finish() const {
  // In the order in which the whole text is checked.
  for (const std::string* error : {&lengthError_, &paddingError_, &characterError_}) {
    if (!error->empty()) throw CatalogueCipherError(*error);
  }
}

bool Base64PieceDecoder::failed() const {
  return !lengthError_.empty() || !paddingError_.empty() || !characterError_.empty();
}

std::string base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t bits =
        (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
        static_cast<unsigned char>(bytes[i + 2]);
    text.push_back(kAlphabet[(bits >> 18) & 0x3F]);
    text.push_back(kAlphabet[(bits >> 12) & 0x3F]);
    text.push_back(kAlphabet[(bits >> 6) & 0x3F]);
    text.push_back(kAlphabet[bits & 0x3F]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t bits = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2)
      bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text.push_back(kAlphabet[(bits >> 18) & 0x3F]);
    text.push_back(kAlphabet[(bits >> 12) & 0x3F]);
    text.push_back(rest == 2 ? kAlphabet[(bits >> 6) & 0x3F] : '=');
    text.push_back('=');
  }
  return text;
}

std::string keyBytes(std::string_view keyText) {
  // Padding counts characters but the key counts bytes, so any non-ASCII character (two or
  // more bytes in UTF-8) leaves the key longer than 32 bytes.
  for (char c : keyText) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      throw CatalogueCipherError("Invalid key: non-ASCII characters do not give a 32-byte key");
    }
  }
  if (keyText.size() > kKeyLength) {
    throw CatalogueCipherError("Invalid key length: " + std::to_string(keyText.size()) +
                               " bytes, 32 expected");
  }
  std::string key(keyText);
  key.resize(kKeyLength, ' ');
  return key;
}

namespace {

void checkKeyAndIv(std::string_view key, std::string_view iv) {
  if (key.size() != kKeyLength) throw CatalogueCipherError("Invalid key length");
  if (iv.size() != kBlock) {
    throw CatalogueCipherError("Invalid initialisation vector length: " +
                               std::to_string(iv.size()) + " bytes, 16 expected");
  }
}

// AES-256-CTR from `input` into `output` (which may be the same bytes).
void aes256CtrInto(const char* input, std::size_t size, char* output, std::string_view key,
                   std::string_view iv) {
  Aes256CtrStream stream(key, iv);
  if (output != input && size > 0) std::memmove(output, input, size);
  stream.applyInPlace(output, size);
}

// The key stream of `blocks` counter blocks applied to `bytes` in place; the counter block is one
// 128-bit big-endian number, advanced past the blocks used.
void encrypt(const void* key, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  aes256_encrypt(static_cast<const aes256_ctx*>(key), length, dst, src);
}

void applyBlocks(const aes256_ctx& key, unsigned char* counter, unsigned char* bytes,
                 std::size_t blocks) {
  if (blocks == 0) return;
  ctr_crypt(&key, encrypt, AES_BLOCK_SIZE, counter, blocks * AES_BLOCK_SIZE, bytes, bytes);
}

}  // namespace

Aes256CtrStream::Aes256CtrStream(std::string_view key, std::string_view iv) {
  checkKeyAndIv(key, iv);
  aes256_set_encrypt_key(&key_, reinterpret_cast<const std::uint8_t*>(key.data()));
  std::memcpy(counter_, iv.data(), kBlock);
}

Aes256CtrStream::~Aes256CtrStream() {
  // No key schedule or key stream is left in freed memory.
  explicit_bzero(&key_, sizeof key_);
  explicit_bzero(stream_, sizeof stream_);
}

void Aes256CtrStream::applyInPlace(char* bytes, std::size_t size) {
  // The rest of a block begun by the call before, whole blocks, then the start of the next.
  auto* at = reinterpret_cast<unsigned char*>(bytes);
  for (; size > 0 && streamUsed_ < kBlock; --size) *at++ ^= stream_[streamUsed_++];
  applyBlocks(key_, counter_, at, size / kBlock);
  at += size / kBlock * kBlock;
  size %= kBlock;
  if (size > 0) {
    std::memset(stream_, 0, kBlock);
    applyBlocks(key_, counter_, stream_, 1);
    for (streamUsed_ = 0; streamUsed_ < size; ++streamUsed_) *at++ ^= stream_[streamUsed_];
  }
}

std::string aes256Ctr(std::string_view input, std::string_view key, std::string_view iv) {
  std::string output(input.size(), '\0');
  aes256CtrInto(input.data(), input.size(), output.data(), key, iv);
  return output;
}

void aes256CtrInPlace(std::string& bytes, std::string_view key, std::string_view iv) {
  aes256CtrInto(bytes.data(), bytes.size(), bytes.data(), key, iv);
}

void aes256CtrInPlace(char* bytes, std::size_t size, std::string_view key, std::string_view iv) {
  aes256CtrInto(bytes, size, bytes, key, iv);
}

std::string pkcs7Pad(std::string_view bytes) {
  std::size_t pad = kBlock - bytes.size() % kBlock;
  std::string padded(bytes);
  padded.append(pad, static_cast<char>(pad));
  return padded;
}

namespace {

// Checks the padding and returns the length without it.
std::size_t unpaddedLength(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % kBlock != 0) {
    throw CatalogueCipherError("Invalid padded length: " + std::to_string(bytes.size()) +
                               " bytes is not a positive multiple of 16");
  }
  unsigned pad = static_cast<unsigned char>(bytes.back());
  if (pad == 0 || pad > kBlock) throw CatalogueCipherError("Invalid padding");
  for (std::size_t i = bytes.size() - pad; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != pad) throw CatalogueCipherError("Invalid padding");
  }
  return bytes.size() - pad;
}

}  // namespace

std::string pkcs7Unpad(std::string_view bytes) {
  return std::string(bytes.substr(0, unpaddedLength(bytes)));
}

void pkcs7UnpadInPlace(std::string& bytes) {
  bytes.resize(unpaddedLength(bytes));
}

std::size_t pkcs7UnpaddedSize(std::string_view bytes) {
  return unpaddedLength(bytes);
}

namespace {

// End of the UTF-8 sequence that starts at bytes[i]; `valid` says whether it is a whole valid
// sequence or a maximal invalid subpart.
std::size_t sequenceEnd(std::string_view bytes, std::size_t i, bool& valid) {
  unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) {
    valid = true;
    return i + 1;
  }
  // Trailing byte count and the allowed range of the first trailing byte, which excludes
  // overlong forms, surrogates and code points above U+10FFFF.
  int need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead == 0xE0) {
    need = 2;
    low = 0xA0;
  } else if (lead == 0xED) {
    need = 2;
    high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    need = 2;
  } else if (lead == 0xF0) {
    need = 3;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    need = 3;
  } else if (lead == 0xF4) {
    need = 3;
    high = 0x8F;
  }
  std::size_t end = i + 1;
  int have = 0;
  while (have < need && end < bytes.size()) {
    unsigned char next = static_cast<unsigned char>(bytes[end]);
    unsigned char lo = have == 0 ? low : 0x80;
    unsigned char hi = have == 0 ? high : 0xBF;
    if (next < lo || next > hi) break;
    ++end;
    ++have;
  }
  valid = need > 0 && have == need;
  return end;
}

// Position of the first byte that is not part of valid UTF-8; bytes.size() when all are.
std::size_t firstInvalid(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Catalogue text is nearly all ASCII: eight bytes at a time while no high bit is set.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::uint64_t word = 0;
    while (i + sizeof word <= bytes.size() &&
           (std::memcpy(&word, bytes.data() + i, sizeof word), (word & kHighBits) == 0)) {
      i += sizeof word;
    }
    if (i >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    bool valid = false;
    const std::size_t end = sequenceEnd(bytes, i, valid);
    if (!valid) return i;
    i = end;
  }
  return bytes.size();
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::size_t clean = firstInvalid(bytes);
  std::string text;
  text.reserve(bytes.size());
  text.append(bytes.substr(0, clean));
  std::size_t i = clean;
  while (i < bytes.size()) {
    bool valid = false;
    const std::size_t end = sequenceEnd(bytes, i, valid);
    if (valid) {
      text.append(bytes.substr(i, end - i));
    } else {
      text.append(kReplacement);  // one replacement per maximal invalid subpart
    }
    i = end;
  }
  return text;
}

bool isValidUtf8(std::string_view bytes) {
  return firstInvalid(bytes) == bytes.size();
}

void repairUtf8InPlace(std::string& bytes) {
  if (firstInvalid(bytes) == bytes.size()) return;
  bytes = repairUtf8(bytes);
}

std::string encryptFile(std::string_view plainText, std::string_view keyText,
                        std::string_view ivBase64) {
  std::string key = keyBytes(keyText);
  std::string iv = base64Decode(ivBase64);
  return base64Encode(aes256Ctr(pkcs7Pad(plainText), key, iv));
}

std::string decryptFile(std::string_view content, std::string_view keyText,
                        std::string_view ivBase64) {
  std::string key = keyBytes(keyText);
  std::string iv = base64Decode(ivBase64);
  std::string cipherText = base64Decode(content);
  if (cipherText.empty() || cipherText.size() % kBlock != 0) {
    throw CatalogueCipherError("Invalid ciphertext length: " + std::to_string(cipherText.size()) +
                               " bytes is not a positive multiple of 16");
  }
  return repairUtf8(pkcs7Unpad(aes256Ctr(cipherText, key, iv)));
}

}  // namespace quorvane::CatalogueCipher

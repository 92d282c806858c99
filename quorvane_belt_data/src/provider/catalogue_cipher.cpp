/*
 * Encrypts and decrypts catalogue files kept as base64 text of AES-256-CTR data. encryptFile pads
 * the plain text, encrypts it and encodes it; decryptFile takes these steps in reverse and then
 * replaces malformed UTF-8. The functions share no mutable state, and input they reject is
 * reported as CatalogueCipherError.
 */
#include "provider/catalogue_cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>

namespace quorvane::CatalogueCipher {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeyLength = 32;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time. The value -1 marks bytes outside the alphabet; '=' is one of
// them, so base64Decode accepts it only in the tail it has counted as padding.
constexpr std::array<std::int8_t, 256> decodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = decodeTable();

// Lets unique_ptr release the OpenSSL context on the throwing paths as well.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

// Decodes strictly: spaces and line breaks are rejected like other foreign characters. Empty text
// gives an empty result.
std::string base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw CatalogueCipherError("Invalid base64 text: length " + std::to_string(text.size()) +
                               " is not a multiple of 4");
  }
  std::size_t padding = 0;
  // Counting goes up to three, one more than is legal, so that the test below can tell "===" from
  // "==".
  while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  if (padding > 2) throw CatalogueCipherError("Invalid base64 text: too much padding");
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    std::int8_t value = kDecode[static_cast<unsigned char>(text[i])];
    if (value < 0) {
      throw CatalogueCipherError("Invalid base64 text: unexpected character at offset " +
                                 std::to_string(i));
    }
    // Four characters of 6 bits make three bytes: "TWFu" has the values 19, 22, 5 and 46, which
    // regroup to 77, 97 and 110.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<char>((bits >> 16) & 0xFF));
      bytes.push_back(static_cast<char>((bits >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(bits & 0xFF));
      bits = 0;
      count = 0;
    }
  }
  // Three characters carry 18 bits, and the low two are dropped: "TWE=" gives 77 and 97. Two
  // characters carry 12 bits, and the low four are dropped: "TQ==" gives 77. A count of 1 cannot
  // occur, because the length is a multiple of 4 and padding is at most 2.
  if (count == 3) {  // one '='
    bytes.push_back(static_cast<char>((bits >> 10) & 0xFF));
    bytes.push_back(static_cast<char>((bits >> 2) & 0xFF));
  } else if (count == 2) {  // "=="
    bytes.push_back(static_cast<char>((bits >> 4) & 0xFF));
  }
  return bytes;
}

std::string base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts to unsigned char matter where char is signed: a byte of 0x80 or more would
    // otherwise sign-extend and overwrite the bits of its neighbours.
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
  // One or two bytes left over still fill a group of four characters: 77 alone becomes "TQ==", and
  // 77, 97 becomes "TWE=".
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

// Shorter text is filled up with spaces, so 10 characters get 22 of them; text over 32 bytes is
// rejected, not cut.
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

// Serves both directions: counter mode XORs the input with a key stream, so a second pass with the
// same key and vector restores the input. The output is as long as the input.
std::string aes256Ctr(std::string_view input, std::string_view key, std::string_view iv) {
  if (key.size() != kKeyLength) throw CatalogueCipherError("Invalid key length");
  if (iv.size() != kBlock) {
    throw CatalogueCipherError("Invalid initialisation vector length: " +
                               std::to_string(iv.size()) + " bytes, 16 expected");
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr,
                                     reinterpret_cast<const unsigned char*>(key.data()),
                                     reinterpret_cast<const unsigned char*>(iv.data())) != 1) {
    throw CatalogueCipherError("AES-256-CTR could not be set up");
  }
  std::string output(input.size(), '\0');
  // OpenSSL's counter mode increments the whole 16-byte counter block big-endian.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  // EVP_EncryptUpdate takes its length as an int, so long input goes in pieces of at most 2^30
  // bytes. The context carries the counter on between calls, so the pieces give the same result as
  // one pass.
  for (std::size_t offset = 0; offset < input.size(); offset += kChunk) {
    std::size_t length = std::min(kChunk, input.size() - offset);
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data() + offset),
                          &written, reinterpret_cast<const unsigned char*>(input.data() + offset),
                          static_cast<int>(length)) != 1 ||
        static_cast<std::size_t>(written) != length) {
      throw CatalogueCipherError("AES-256-CTR failed");
    }
  }
  int finalLength = 0;
  unsigned char tail[kBlock];
  // Counter mode holds no bytes back, so output from the final call counts as a failure; tail only
  // gives it a place to write.
  if (EVP_EncryptFinal_ex(context.get(), tail, &finalLength) != 1 || finalLength != 0) {
    throw CatalogueCipherError("AES-256-CTR failed");
  }
  return output;
}

// Adds 1 to 16 bytes that each hold the number added: 20 bytes get twelve bytes of value 12, and
// 32 bytes get a whole extra block of 16s. That extra block means the last byte is a count even
// when the input already fills its blocks.
std::string pkcs7Pad(std::string_view bytes) {
  std::size_t pad = kBlock - bytes.size() % kBlock;
  std::string padded(bytes);
  padded.append(pad, static_cast<char>(pad));
  return padded;
}

std::string pkcs7Unpad(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % kBlock != 0) {
    throw CatalogueCipherError("Invalid padded length: " + std::to_string(bytes.size()) +
                               " bytes is not a positive multiple of 16");
  }
  unsigned pad = static_cast<unsigned char>(bytes.back());
  // The limit of 16 also protects the loop's start index: the input holds at least one block, so
  // subtracting pad cannot go below zero.
  if (pad == 0 || pad > kBlock) throw CatalogueCipherError("Invalid padding");
  for (std::size_t i = bytes.size() - pad; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != pad) throw CatalogueCipherError("Invalid padding");
  }
  return std::string(bytes.substr(0, bytes.size() - pad));
}

// Copies well-formed sequences unchanged and puts U+FFFD in place of malformed ones. The result
// can outgrow the reserved size, since one bad byte becomes three.
std::string repairUtf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // Trailing byte count and the allowed range of the first trailing byte, which excludes
    // overlong forms, surrogates and code points above U+10FFFF.
    int need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Bytes that match no branch, 0x80-0xC1 and 0xF5-0xFF, cannot start a sequence; need stays 0
    // and each is replaced on its own.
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
      // The byte that does not fit is left for the next round as a possible lead: E2 82 41 becomes
      // one replacement followed by 'A'.
      if (next < lo || next > hi) break;
      ++end;
      ++have;
    }
    if (need > 0 && have == need) {
      text.append(bytes.substr(i, end - i));
    } else {
      text.append(kReplacement);  // one replacement per maximal invalid subpart
    }
    i = end;
  }
  return text;
}

// Counter mode could take any length, but decryptFile accepts only whole blocks and strips the
// padding, so it has to be added here.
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
  // pkcs7Unpad would refuse the same lengths; testing here skips the decryption and names the
  // ciphertext in the message.
  if (cipherText.empty() || cipherText.size() % kBlock != 0) {
    throw CatalogueCipherError("Invalid ciphertext length: " + std::to_string(cipherText.size()) +
                               " bytes is not a positive multiple of 16");
  }
  // Padding comes off before the repair, because a replacement can change the length and the
  // unpadding needs a multiple of 16.
  return repairUtf8(pkcs7Unpad(aes256Ctr(cipherText, key, iv)));
}

}  // namespace quorvane::CatalogueCipher

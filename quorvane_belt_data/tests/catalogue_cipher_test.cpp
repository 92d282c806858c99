#include "quorvane_belt_data/provider/catalogue_cipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using namespace CatalogueCipher;

std::string fromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string toHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex.push_back(digits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    hex.push_back(digits[static_cast<unsigned char>(c) & 0xF]);
  }
  return hex;
}

// Published AES-256 counter-mode vector; its counter's last byte is 0xFF, so the second block
// already carries into byte 14.
TEST(CatalogueCipher, MatchesThePublishedAes256CtrVector) {
  std::string key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  std::string iv = fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  std::string plain = fromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  EXPECT_EQ(toHex(aes256Ctr(plain, key, iv)),
            "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
            "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6");
}

// The second block's key stream must be that of the first counter plus one as a 128-bit
// big-endian number, whatever number of bytes the carry crosses.
TEST(CatalogueCipher, CounterCarriesAcrossAllSixteenBytes) {
  const std::string key(32, 'k');
  const std::string zeros(32, '\0');
  struct Case {
    const char* iv;
    const char* next;
  };
  const std::vector<Case> cases = {
      {"000102030405060708090a0b0c0d0eff", "000102030405060708090a0b0c0d0f00"},
      {"0001020304050607ffffffffffffffff", "00010203040506080000000000000000"},
      {"00ffffffffffffffffffffffffffffff", "01000000000000000000000000000000"},
      {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iv);
    std::string stream = aes256Ctr(zeros, key, fromHex(c.iv));
    std::string nextBlock = aes256Ctr(std::string(16, '\0'), key, fromHex(c.next));
    EXPECT_EQ(toHex(stream.substr(16)), toHex(nextBlock));
  }
}

TEST(CatalogueCipher, Base64IsStrict) {
  struct Case {
    const char* text;
    bool valid;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"", true, ""},           {"Zg==", true, "66"},     {"Zm8=", true, "666f"},
      {"Zm9v", true, "666f6f"}, {"+/+/", true, "fbffbf"}, {"Zg=", false, ""},
      {"Zg", false, ""},        {"Z===", false, ""},      {"Zg==Zg==", false, ""},
      {"Zm9v\n", false, ""},    {"Zm 9", false, ""},      {"-_-_", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.valid) {
      EXPECT_EQ(toHex(base64Decode(c.text)), c.hex);
    } else {
      EXPECT_THROW(base64Decode(c.text), CatalogueCipherError);
    }
  }
  for (std::size_t length = 0; length < 20; ++length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(0xF7 - 13 * i));
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << length;
  }
}

// The outcome of decoding: the bytes as hex, or the error text.
template <class Decode>
std::string decodeOutcome(Decode decode) {
  try {
    return "bytes " + toHex(decode());
  } catch (const CatalogueCipherError& error) {
    return std::string("error ") + error.what();
  }
}

// Decoding in pieces gives the bytes and the error of decoding the whole text, whichever piece
// the fault lies in; the whole text's checks come in its order (length, padding, characters).
TEST(CatalogueCipher, Base64InPiecesGivesTheWholeTextsBytesAndError) {
  const std::vector<std::string> texts = {
      "",
      "Zm9vYmFyYmF6cXV4",
      "Zm9vYmFyYmF6cQ==",
      "Zm9vYmFyYmF6cXU=",
      "Zm9vYmFy!mF6cXU=",  // a bad character in a later piece
      "Zm9vYmFyYmF6c===",  // too much padding wins over...
      "Zm!vYmFyYmF6c===",  // ...a bad character before it
      "Zm9v=mFyYmF6cXV4",  // padding inside the text
      "Zm9vYmFyYmF6cXV",   // a length that is no multiple of 4 wins over everything
      "Z!9vYmFyYmF6c==",
      "Zm9vYmFyYmF6cXV4\n",
  };
  for (const std::string& text : texts) {
    const std::string whole = decodeOutcome([&] { return base64Decode(text); });
    for (std::size_t pieceSize : {4u, 8u, 12u, 64u}) {
      SCOPED_TRACE(text + " in pieces of " + std::to_string(pieceSize));
      const std::string pieces = decodeOutcome([&] {
        Base64PieceDecoder decoder(text.size());
        std::string bytes(text.size() / 4 * 3 + 3, '\0');
        std::size_t written = 0;
        for (std::size_t at = 0; at < text.size(); at += pieceSize) {
          const std::string_view piece = std::string_view(text).substr(at, pieceSize);
          written += decoder.decode(piece, at + pieceSize >= text.size(), bytes.data() + written);
        }
        decoder.finish();
        bytes.resize(written);
        return bytes;
      });
      EXPECT_EQ(pieces, whole);
    }
  }
}

// The decoder's vector loop against the one-group-at-a-time loop: every byte value at every
// position of a text long enough for several vector blocks gives the same bytes or the same
// error (at the same offset), whole, in place and in pieces.
TEST(CatalogueCipher, Base64VectorLoopDecodesAsTheScalarLoop) {
  std::string bytes;
  for (std::size_t i = 0; i < 150; ++i) bytes.push_back(static_cast<char>((i * 89 + 7) % 256));
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= bytes.size(); length += 1) {
    texts.push_back(base64Encode(std::string_view(bytes).substr(0, length)));
  }
  // All 64 characters in every position of a block.
  texts.push_back(base64Encode(bytes).substr(0, 64) +
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/" +
                  "BCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/A" +
                  "/+9876543210zyxwvutsrqponmlkjihgfedcbaZYXWVUTSRQPONMLKJIHGFEDCBA");
  const std::string base = base64Encode(bytes.substr(0, 72));  // 96 characters
  for (std::size_t at = 0; at < base.size(); at += 1) {
    for (int value = 0; value < 256; ++value) {
      std::string text = base;
      text[at] = static_cast<char>(value);
      texts.push_back(std::move(text));
    }
  }
  for (const std::string& text : texts) {
    const std::string expected = decodeOutcome([&] { return base64DecodeScalar(text); });
    ASSERT_EQ(decodeOutcome([&] { return base64Decode(text); }), expected) << text;
    ASSERT_EQ(decodeOutcome([&] {
                std::string buffer = text;
                base64DecodeInPlace(buffer);
                return buffer;
              }),
              expected)
        << text;
    ASSERT_EQ(decodeOutcome([&] {
                Base64PieceDecoder decoder(text.size());
                std::string out(text.size() / 4 * 3, '\0');
                std::size_t written = 0;
                for (std::size_t at = 0; at < text.size(); at += 32) {
                  const std::string_view piece = std::string_view(text).substr(at, 32);
                  written += decoder.decode(piece, at + 32 >= text.size(), out.data() + written);
                }
                decoder.finish();
                out.resize(written);
                return out;
              }),
              expected)
        << text;
  }
  // The scalar loop itself still decodes correctly.
  EXPECT_EQ(base64DecodeScalar(base64Encode(bytes)), bytes);
}

TEST(CatalogueCipher, KeyTextIsPaddedWithBlanksToThirtyTwoBytes) {
  EXPECT_EQ(keyBytes(""), std::string(32, ' '));
  EXPECT_EQ(keyBytes("abc"), "abc" + std::string(29, ' '));
  const std::string exact = "0123456789abcdef0123456789ABCDEF";
  EXPECT_EQ(keyBytes(exact), exact);
  EXPECT_THROW(keyBytes(exact + "G"), CatalogueCipherError);
  EXPECT_THROW(keyBytes("schl\xC3\xBCssel"), CatalogueCipherError);  // non-ASCII
}

TEST(CatalogueCipher, Pkcs7PaddingIsCheckedExactly) {
  EXPECT_EQ(pkcs7Pad("").size(), 16u);
  EXPECT_EQ(pkcs7Pad(std::string(16, 'a')), std::string(16, 'a') + std::string(16, '\x10'));
  EXPECT_EQ(pkcs7Pad(std::string(15, 'a')), std::string(15, 'a') + "\x01");
  struct Case {
    std::string bytes;
    bool valid;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {std::string(15, 'a') + "\x01", true, 15},
      {std::string(16, '\x10'), true, 0},
      {std::string(28, 'a') + std::string(4, '\x04'), true, 28},
      {std::string(15, 'a') + '\0', false, 0},
      {std::string(15, 'a') + "\x11", false, 0},
      {std::string(13, 'a') + "\x04\x04\x04", false, 0},  // not a whole block
      {std::string(12, 'a') + "\x03\x04\x04\x04", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.bytes));
    if (c.valid) {
      EXPECT_EQ(pkcs7Unpad(c.bytes), c.bytes.substr(0, c.kept));
    } else {
      EXPECT_THROW(pkcs7Unpad(c.bytes), CatalogueCipherError);
    }
  }
}

TEST(CatalogueCipher, InvalidUtf8BecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},                                   // truncated at the end
      {"\xE2\x82x", fffd + "x"},                        // truncated sequence is one replacement
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", fffd + fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.bytes));
    EXPECT_EQ(repairUtf8(c.bytes), c.text);
  }
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file encrypted by the openssl command-line tool, not by this library, must decrypt. The
// vector's last eight bytes are 0xFF, so the counter carries into byte 7 after one block.
TEST(CatalogueCipher, DecryptsAFileEncryptedByTheOpensslTool) {
  test_support::TempDir temp;
  const std::filesystem::path& dir = temp.path();

  const std::string keyText = "interop-key";
  const std::string ivHex = "0011223344556677ffffffffffffffff";
  const std::string ivBase64 = "ABEiM0RVZnf//////////w==";
  const std::string plain =
      R"({"TEETHCORRECTION": [{"Teeth in mesh": "6", "Teeth correction factor": "1.0"},)"
      R"( {"Teeth in mesh": "5", "Teeth correction factor": "0.8"}], "Note": "Gr\u00fc\u00dfe"})";
  std::size_t pad = 16 - plain.size() % 16;
  temp.write("plain.bin", plain + std::string(pad, static_cast<char>(pad)));
  std::string keyHex = toHex(keyText + std::string(32 - keyText.size(), ' '));
  std::string tool = QV_OPENSSL_EXECUTABLE;
  std::string command = "'" + tool + "' enc -aes-256-ctr -K " + keyHex + " -iv " + ivHex +
                        " -in '" + (dir / "plain.bin").string() + "' -out '" +
                        (dir / "cipher.bin").string() + "' && '" + tool + "' base64 -A -in '" +
                        (dir / "cipher.bin").string() + "' -out '" + (dir / "asset.txt").string() +
                        "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  EncryptedFileProvider file;
  file.content = readAll(dir / "asset.txt");
  while (!file.content->empty() && file.content->back() == '\n') file.content->pop_back();
  EXPECT_GT(file.content->size(), 64u);
  EXPECT_EQ(file.getContents(keyText, ivBase64), plain);
  EXPECT_EQ(base64Decode(ivBase64), fromHex(ivHex));
}

}  // namespace
}  // namespace quorvane

#include <gtest/gtest.h>

#include <stdexcept>

#include "vyrd/utils/crypto_utils.h"

namespace vyrd {
namespace {

constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";

// Made with the openssl command line: AES-256-CTR over the PKCS7-padded text, key = the app
// client id filled to 32 characters, IV 00 01 .. 0f.
constexpr const char* kEncryptedSampleKey =
    "gpXvnFXewK28UOLUduvMHkC98jiiJMsvhuq4cfTqbvk=:AAECAwQFBgcICQoLDA0ODw==";

TEST(DecryptValueTest, DecryptsAnIndependentlyEncryptedText) {
  EXPECT_EQ(decryptValue(kEncryptedSampleKey, kAppClientId), "quorvel-sample-catalogues-dev1");
  EXPECT_EQ(decryptValue(kEncryptedSampleKey, kAppClientId, '#'), "quorvel-sample-catalogues-dev1");
  // The filler is part of the key.
  EXPECT_ANY_THROW(decryptValue(kEncryptedSampleKey, kAppClientId, '0'));
}

TEST(DecryptValueTest, MalformedInputIsAnError) {
  auto expectFormatError = [](const std::string& text) {
    try {
      decryptValue(text, kAppClientId);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid encrypted input format") << text;
    }
  };
  expectFormatError("gpXvnFXewK28UOLUduvMHkC98jiiJMsvhuq4cfTqbvk=");
  expectFormatError(std::string(kEncryptedSampleKey) + ":AAAA");
  expectFormatError("");

  const struct {
    const char* name;
    std::string text;
    std::string appClientId;
  } cases[] = {
      {"cipher text not base64", "gp*Xv:AAECAwQFBgcICQoLDA0ODw==", kAppClientId},
      {"vector of 15 bytes", "gpXvnFXewK28UOLUduvMHkC98jiiJMsvhuq4cfTqbvk=:AAECAwQFBgcICQoLDA0O",
       kAppClientId},
      // Another key gives garbage whose padding does not check out.
      {"wrong app client id", kEncryptedSampleKey, "q8nbz2wy5tc0xe7jvk4pmu19la"},
      {"cipher text not whole blocks",
       "gpXvnFXewK28UOLUduvMHkC9:AAECAwQFBgcICQoLDA0ODw==", kAppClientId},
      {"app client id longer than the key", kEncryptedSampleKey, std::string(33, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_ANY_THROW(decryptValue(c.text, c.appClientId)) << c.name;
  }
}

}  // namespace
}  // namespace vyrd

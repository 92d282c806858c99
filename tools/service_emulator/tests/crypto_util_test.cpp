/*
 * Checks the emulator's encoding, encryption, password hashing and random code helpers, and its
 * command-line parser, by calling them directly in the test process. The reversible helpers are
 * tested as round trips and with malformed input, which must give a false result. Password hashes
 * and option parsing are checked through their results, including the cost that passes through
 * both.
 */
#include "service_emulator/crypto_util.h"
#include "service_emulator/emulator_options.h"

#include <gtest/gtest.h>

namespace {

using namespace service_emulator;

TEST(CryptoUtilTest, Base64RoundTripsAndRejectsForeignText) {
  // Lengths of zero to three bytes cover each padding case. The last value contains a null byte,
  // so its length of 4 is given explicitly.
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"),
                                   std::string("foo"), std::string("\xff\xfe\x00\x01", 4)}) {
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
  }
  EXPECT_EQ(base64Encode("foob"), "Zm9vYg==");
  // Standard Base64 would give "+/8=" for these two bytes; the URL form swaps both symbols and
  // drops the padding.
  EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
  // In turn: a length that is not a multiple of four, a character outside the alphabet, and
  // padding in the middle.
  for (const char* bad : {"Zm9", "Zm9v!g==", "Z=9v"}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
  EXPECT_FALSE(base64UrlDecode("a+b/"));
}

TEST(CryptoUtilTest, EncryptedSecretDecryptsOnlyWithTheSameAppAndFiller) {
  const std::string appClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
  for (const std::string& plain :
       {std::string("quorvel-sample-catalogues-dev1"), std::string(16, 'x'), std::string()}) {
    const std::string encrypted = encryptValue(plain, appClientId, '#');
    EXPECT_EQ(encrypted.find(':'), encrypted.rfind(':'));
    EXPECT_EQ(decryptValue(encrypted, appClientId, '#'), plain);
    // A wrong id or filler may give either a refusal or some other text; both satisfy this
    // comparison.
    EXPECT_NE(decryptValue(encrypted, "q8nbz2wy5tc0xe7jvk4pmu19la", '#'), plain);
    EXPECT_NE(decryptValue(encrypted, appClientId, '0'), plain);
  }
  // A fresh IV every time.
  EXPECT_NE(encryptValue("k", appClientId, '#'), encryptValue("k", appClientId, '#'));
  const std::string good = encryptValue("key", appClientId, '#');
  // In turn: a third part, no separator, a first part that is not Base64, and a second part that
  // decodes to just three bytes.
  for (const std::string& bad :
       {good + ":x", std::string("nocolon"), "!!:" + good.substr(good.find(':') + 1),
        good.substr(0, good.find(':')) + ":AAAA"}) {
    EXPECT_FALSE(decryptValue(bad, appClientId, '#')) << bad;
  }
}

TEST(CryptoUtilTest, PasswordHashesAreSaltedAndVerify) {
  const std::string a = hashPassword("Str0ng#Passw0rd");
  const std::string b = hashPassword("Str0ng#Passw0rd");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("Str0ng"), std::string::npos);
  EXPECT_TRUE(verifyPassword("Str0ng#Passw0rd", a));
  EXPECT_FALSE(verifyPassword("Str0ng#Passw0rD", a));
  EXPECT_FALSE(verifyPassword("", a));
  EXPECT_FALSE(verifyPassword("Str0ng#Passw0rd", "plain"));
  EXPECT_FALSE(verifyPassword("Str0ng#Passw0rd", "scrypt$1$1$1$$"));
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(a.rfind("scrypt$16384$8$1$", 0), 0u) << a;

  // A hash carries its cost: one made cheaply verifies as any other.
  const std::string cheap = hashPassword("Str0ng#Passw0rd", 16);
  EXPECT_EQ(cheap.rfind("scrypt$16$8$1$", 0), 0u) << cheap;
  EXPECT_TRUE(verifyPassword("Str0ng#Passw0rd", cheap));
  EXPECT_FALSE(verifyPassword("Str0ng#Passw0rD", cheap));
}

TEST(CryptoUtilTest, RandomDigitsKeepLeadingZerosAndLength) {
  bool sawLeadingZero = false;
  // With evenly distributed digits, the chance that none of 400 codes starts with 0 is 0.9^400,
  // about 5 in 10^19.
  for (int i = 0; i < 400; ++i) {
    const std::string code = randomDigits(6);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    sawLeadingZero = sawLeadingZero || code[0] == '0';
  }
  EXPECT_TRUE(sawLeadingZero);
}

TEST(EmulatorOptionsTest, ParsesFlagsAndRefusesBadValues) {
  std::string error;
  const auto options =
      parseOptions({"--port", "0", "--state", "/tmp/s", "--seed-demo", "--refresh-token-seconds",
                    "120", "--password-hash-cost", "64"},
                   error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->stateDir, "/tmp/s");
  EXPECT_TRUE(options->seedDemo);
  EXPECT_EQ(options->refreshTokenSeconds, 120);
  // Not set by the arguments above, so this is the default.
  EXPECT_EQ(options->accessTokenSeconds, 3600);
  EXPECT_EQ(options->passwordHashCost, 64u);
  EXPECT_EQ(parseOptions({}, error)->passwordHashCost, 16384u);
  EXPECT_FALSE(options->certFile.empty());

  // 65536 is one above the highest port. A cost of 48 is not a power of two, while 1 and 2097152
  // are, and are refused for their size.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port", "65536"},
                                              {"--port", "-1"},
                                              {"--port", "80x"},
                                              {"--port"},
                                              {"--access-token-seconds", "0"},
                                              {"--password-hash-cost", "1"},
                                              {"--password-hash-cost", "48"},
                                              {"--password-hash-cost", "2097152"},
                                              {"--bind", "0.0.0.0"}}) {
    EXPECT_FALSE(parseOptions(bad, error));
    EXPECT_FALSE(error.empty());
  }
  // Help also yields no options, but with an empty error, which is how a caller tells it from a
  // refusal. The error still holds text from the loop, so parseOptions must clear it.
  EXPECT_FALSE(parseOptions({"--help"}, error));
  EXPECT_TRUE(error.empty());
}

}  // namespace

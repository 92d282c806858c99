#include <gtest/gtest.h>

#include "shared/validation/email_input.h"
#include "shared/validation/password_input.h"

namespace quorvel {
namespace {

struct TextCase {
  const char* text;
  bool expected;
};

TEST(EmailInputTest, ValidateEmailFindsAnAddressAnywhereInTheText) {
  const TextCase cases[] = {
      {"", false},
      {"jane.doe@example.com", true},
      {"jane.doe@Example.com", false},  // upper case where the domain starts: no part fits
      {"Jane Doe <jane@example.co.uk>", true},
      {"John@example.com", true},  // "ohn@example.com" fits
      {"jane@example", false},     // the domain needs a dot
      {"jane@-example.com", false},
      {"jane@exa-mple.com", true},
      {"jane@[192.168.0.1]", true},
      {"jane@[256.1.1.1]", false},
      {"\"jane_doe\"@example.com", true},
      {"\"jane doe\"@example.com", false},  // a space is not among the quoted characters
      {"plainaddress", false},
      {"a@b.c", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmailInput::validateEmail(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

TEST(EmailInputTest, MaskMailHidesMostOfTheLocalPart) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"ab@example.com", "ab@example.com"},
      {"abc@example.com", "ab*@example.com"},
      {"abcd@example.com", "ab**@example.com"},
      {"abcde@example.com", "abcd*@example.com"},
      {"abcdef@example.com", "abcd**@example.com"},
      {"a@example.com", "a@example.com"},
      {"no-at-sign", "no-at-sign"},
      {"two@at@signs", "two@at@signs"},
      {"jane.doe@Some.Domain", "jane****@Some.Domain"},
      {"ab@", "ab@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmailInput::maskMail(QString::fromUtf8(c.text)).toStdString(), c.masked) << c.text;
  }
}

TEST(PasswordInputTest, WeakPasswordsAndTheirChecks) {
  const TextCase weak[] = {
      {"Abcdef1!x", true},     // 9 characters with all four classes
      {"Abcdefg1!x", false},   // 10
      {"abcdefg1!x", true},    // no upper case
      {"ABCDEFG1!X", true},    // no lower case
      {"Abcdefgh!x", true},    // no digit
      {"Abcdefgh1x", true},    // no special character
      {"Abcdefg1 x", true},    // a space is no special character
      {"Abcdefg1\"x", false},  // the double quote counts
      {"Abcdefg1'x", false},   // and the single quote
      {"Abcdefg1`x", false},
      {"Abcdefg1\\x", false},
      {"Abcdefg1\xC2\xA7x", true},                       // other punctuation counts for none
      {"\xC3\x84\x62\x63\x64\x65\x66\x67\x31!x", true},  // a letter outside A-Z is no upper case
  };
  for (const auto& c : weak) {
    EXPECT_EQ(PasswordInput::isWeakPassword(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(PasswordInput::validatePassword(QString::fromUtf8(c.text)), !c.expected) << c.text;
  }
  EXPECT_FALSE(PasswordInput::validatePassword(std::nullopt));
  EXPECT_FALSE(PasswordInput::validatePassword(QString()));
}

}  // namespace
}  // namespace quorvel

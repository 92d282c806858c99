#pragma once

#include <optional>

#include <QString>

namespace quorvel {

// The password strength rule of the account forms: at least 10 characters with an upper-case
// letter, a lower-case letter, a digit and a special character.
class PasswordInput {
 public:
  static bool isWeakPassword(const QString& text);
  // True only for a present, non-empty password that is not weak.
  static bool validatePassword(const std::optional<QString>& text);
};

}  // namespace quorvel

#include "quorvel/shared/validation/password_input.h"

namespace quorvel {
namespace {

bool containsAny(const QString& text, const QString& characters) {
  for (const QChar c : text) {
    if (characters.contains(c)) return true;
  }
  return false;
}

bool containsInRange(const QString& text, char first, char last) {
  for (const QChar c : text) {
    if (c.unicode() >= static_cast<char16_t>(first) && c.unicode() <= static_cast<char16_t>(last)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool PasswordInput::isWeakPassword(const QString& text) {
  static const QString specials = QStringLiteral("~!@#$%^&*()_+{}|<>?\\;:./,=-[]`\"'");
  return text.size() < 10 || !containsInRange(text, 'A', 'Z') || !containsInRange(text, 'a', 'z') ||
         !containsInRange(text, '0', '9') || !containsAny(text, specials);
}

bool PasswordInput::validatePassword(const std::optional<QString>& text) {
  return text.has_value() && !text->isEmpty() && !isWeakPassword(*text);
}

}  // namespace quorvel

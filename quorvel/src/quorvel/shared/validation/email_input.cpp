#include "quorvel/shared/validation/email_input.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {
namespace {

// Local part (dot-atom or quoted), "@", domain (dotted labels or an address literal).
const QRegularExpression& addressPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
                     R"(|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f])"
                     R"(|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*"))"
                     R"(@)"
                     R"((?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)"
                     R"(|\[(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3})"
                     R"((?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"
                     R"(|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f])"
                     R"(|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))"));
  return pattern;
}

}  // namespace

bool EmailInput::validateEmail(const QString& text) {
  return !text.isEmpty() && addressPattern().match(text).hasMatch();
}

QString EmailInput::maskMail(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('@'));
  if (parts.size() != 2) return text;
  const QString& local = parts[0];
  const qsizetype n = local.size();
  if (n < 2) return text;
  const qsizetype kept = n <= 4 ? 2 : 4;
  return local.left(kept) + QString(n - kept, QLatin1Char('*')) + QLatin1Char('@') + parts[1];
}

}  // namespace quorvel

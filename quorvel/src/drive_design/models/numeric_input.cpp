#include "drive_design/models/numeric_input.h"

namespace quorvel {

QString filterNumericEdit(const QString& previous, const QString& proposed) {
  QString kept;
  for (QChar c : proposed) {
    if (c.isDigit() && c.unicode() < 128) {
      kept += c;
    } else if (c == QLatin1Char('.')) {
      kept += c;
    }
  }
  if (kept.count(QLatin1Char('.')) > 1) return previous;
  if (kept.size() > kMaxNumericInputLength) {
    if (previous.size() >= kMaxNumericInputLength) return previous;
    kept.truncate(kMaxNumericInputLength);
  }
  return kept;
}

QString normaliseDecimal(const QString& text) {
  if (text.isEmpty() || text == QLatin1String(".")) return text;
  if (!text.endsWith(QLatin1Char('.')) && text.contains(QLatin1Char('.'))) return text;
  QString digits = text;
  if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
  // Only texts the input rules allow are normalised; a displayed "1,750" stays as it is.
  for (QChar c : digits) {
    if (!c.isDigit()) return text;
  }
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  return digits + QStringLiteral(".0");
}

std::optional<double> parseFieldNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace quorvel

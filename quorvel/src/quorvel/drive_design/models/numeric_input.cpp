#include "quorvel/drive_design/models/numeric_input.h"

#include <algorithm>

namespace quorvel {

namespace {

bool isNumericCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

QString filterNumericCharacters(const QString& text) {
  QString kept;
  for (QChar c : text) {
    if (isNumericCharacter(c)) kept += c;
  }
  return kept;
}

}  // namespace

QString filterNumericEdit(const QString& previous, const QString& proposed) {
  const QString kept = filterNumericCharacters(proposed);
  if (kept.count(QLatin1Char('.')) > 1) return previous;
  // Only an edit that lengthens the text is held to the limit: a longer value written by the
  // program (a normalised 10-digit number, a stored one) can still be shortened key by key.
  if (kept.size() > kMaxNumericInputLength && kept.size() > previous.size()) {
    if (previous.size() >= kMaxNumericInputLength) return previous;
    return kept.left(kMaxNumericInputLength);
  }
  return kept;
}

NumericPaste applyNumericPaste(const QString& text, int selectionStart, int selectionLength,
                               const QString& pasted) {
  const int start = std::clamp(selectionStart, 0, static_cast<int>(text.size()));
  const int length = std::clamp(selectionLength, 0, static_cast<int>(text.size()) - start);
  const QString inserted = pasted.trimmed();
  NumericPaste refused{text, start + length, {}};
  for (QChar c : inserted) {
    if (!isNumericCharacter(c)) {
      refused.refusal = QStringLiteral("Paste refused: only digits and one decimal point fit here");
      return refused;
    }
  }
  // As with a typed key, what the field shows that is no part of a number (the group separator
  // of a displayed "1,750") goes.
  const QString before = filterNumericCharacters(text.left(start));
  const QString result = before + inserted + filterNumericCharacters(text.mid(start + length));
  if (result.count(QLatin1Char('.')) > 1) {
    refused.refusal = QStringLiteral("Paste refused: a number has one decimal point at most");
    return refused;
  }
  if (result.size() > kMaxNumericInputLength) {
    refused.refusal = QStringLiteral("Paste refused: this field holds at most %1 characters")
                          .arg(kMaxNumericInputLength);
    return refused;
  }
  return {result, static_cast<int>(before.size() + inserted.size()), {}};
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

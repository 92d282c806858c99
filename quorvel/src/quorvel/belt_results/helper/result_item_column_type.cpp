#include "quorvel/belt_results/helper/result_item_column_type.h"

#include <cmath>

namespace quorvel {

double toNumber(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
        c == QLatin1Char('.'))
      kept.append(c);
  }
  bool ok = false;
  const double value = kept.toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

namespace {
int missingOrder(bool aMissing, bool bMissing) {
  if (aMissing && bMissing) return 0;
  return aMissing ? -1 : 1;
}
}  // namespace

int compareTexts(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (!a || !b) return missingOrder(!a, !b);
  return QString::compare(*a, *b, Qt::CaseSensitive);
}

int compareNumbers(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (!a || !b) return missingOrder(!a, !b);
  const double x = toNumber(*a), y = toNumber(*b);
  return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace quorvel

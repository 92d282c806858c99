#include "quorvel/belt_results/helper/range_filter_type.h"

#include <limits>

#include <QStringList>

namespace quorvel {

namespace {
// Blanks around, a leading "+", decimals and an exponent are accepted.
std::optional<double> parse(const QString& text) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = t.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}
}  // namespace

bool RangeFilterType::compare(const std::optional<QString>& base,
                              const std::optional<QString>& search) {
  if (!search) return false;
  const double value =
      (base ? parse(*base) : std::nullopt).value_or(std::numeric_limits<double>::max());
  const QStringList parts = search->split(QLatin1Char('-'));
  if (parts.size() == 1) {
    const auto upper = parse(parts[0]);
    return upper && value < *upper;
  }
  if (parts.size() == 2) {
    const auto lower = parse(parts[0]);
    const auto upper = parse(parts[1]);
    return lower && upper && *lower <= value && value < *upper;
  }
  return false;
}

}  // namespace quorvel

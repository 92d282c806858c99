#include "quorvel/provider/report_number_text.h"

#include <cmath>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvel::report_numbers {

QString plain(double value) {
  return QString::fromStdString(quorvane::formatDouble(value));
}

QString fixed(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("0");
  return QString::fromStdString(quorvane::formatFixed(value, decimals));
}

QString whole(double value) {
  return fixed(value, 0);
}

double roundHalfAway(double value) {
  return quorvane::roundHalfAway(value);
}

}  // namespace quorvel::report_numbers

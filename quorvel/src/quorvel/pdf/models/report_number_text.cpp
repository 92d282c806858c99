#include "quorvel/pdf/models/report_number_text.h"

#include <cmath>

#include "quorvel/shared/number_text.h"

namespace quorvel::report_numbers {

QString plain(double value) {
  return QString::fromStdString(decimalText(value));
}

QString fixed(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("0");
  return QString::fromStdString(fixedText(value, decimals));
}

QString whole(double value) {
  if (std::isnan(value)) return QStringLiteral("0");
  return QString::fromStdString(wholeText(value));
}

double roundHalfAway(double value) {
  return std::round(value);
}

}  // namespace quorvel::report_numbers

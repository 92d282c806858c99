#include "quorvel/shared/format_double.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "quorvel/shared/number_text.h"

namespace quorvel {

namespace {

// Every digit of a whole magnitude: each double from 1e21 up is whole, and is shown in full.
std::string displayedWholeDigits(double magnitude) {
  std::array<char, 320> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::fixed, 0)
                       .ptr;
  return std::string(buffer.data(), end);
}

}  // namespace

QString formatDouble(double number) {
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number)) return number > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");

  const double magnitude = std::fabs(number);
  const std::string text =
      magnitude < 1e21 ? fixedText(magnitude, 2) : displayedWholeDigits(magnitude);
  const auto point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  const bool zero = whole.find_first_not_of('0') == std::string::npos && fraction.empty();
  std::string out = (number < 0 && !zero) ? "-" : "";
  out += grouped;
  if (!fraction.empty()) out += "." + fraction;
  return QString::fromStdString(out);
}

QString formatLength(double length) {
  QString text = formatDouble(length);
  if (!std::isfinite(length)) return text;
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point < 0) return text + QStringLiteral(".00");
  while (text.size() - point < 3) text += QLatin1Char('0');
  return text;
}

}  // namespace quorvel

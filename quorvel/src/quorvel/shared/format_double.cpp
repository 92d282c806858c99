#include "quorvel/shared/format_double.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace quorvel {

namespace {

std::string fixedText(double magnitude, int decimals) {
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::fixed, decimals)
                       .ptr;
  return std::string(buffer.data(), end);
}

// Adds one unit in the last place of a fixed-point text of digits and one point.
void incrementLastDigit(std::string& text) {
  for (auto i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  text.insert(text.begin(), '1');
}

}  // namespace

QString formatDouble(double number) {
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number)) return number > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");

  const double magnitude = std::fabs(number);
  // Only odd multiples of 1/8 lie exactly halfway between two hundredths; to_chars would round
  // those to even, the displayed rule rounds them away from zero.
  const double eighths = magnitude * 8;
  const bool tie = eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0;
  std::string text;
  if (tie) {
    text = fixedText(magnitude, 3);
    text.pop_back();
    incrementLastDigit(text);
  } else {
    text = fixedText(magnitude, 2);
  }

  const auto point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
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

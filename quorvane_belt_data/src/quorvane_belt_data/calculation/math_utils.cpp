#include "quorvane_belt_data/calculation/math_utils.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::MathUtils {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Numerator divided by denominator of "a/b"; further parts are ignored.
double readFraction(std::string_view text) {
  const auto parts = split(text, '/');
  if (parts.size() < 2) {
    throw NumberFormatError("Invalid fraction: \"" + std::string(text) + "\"");
  }
  return parseStrict(parts[0]) / parseStrict(parts[1]);
}

}  // namespace

void throwNotRoundable(double value) {
  throw NonFiniteValueError("cannot round " + formatDouble(value) + " to one decimal");
}

double roundPlacesOutOfLine(double value, int places) {
  if (places < 0 || places > 20) {
    throw std::invalid_argument("places out of range 0..20: " + std::to_string(places));
  }
  if (!std::isfinite(value)) return value;
  // Beyond 2^52 the product is no longer exact in its fraction: the exact binary value decides,
  // through its decimal text.
  return parseStrict(formatFixed(value, places));
}

double convertFractionToDouble(std::string_view text) {
  if (text.find(' ') != std::string_view::npos) {
    const auto parts = split(text, ' ');
    // The text holds a space, so there are at least two parts.
    const double whole = parseStrict(parts[0]);
    return whole + readFraction(parts[1]);
  }
  if (text.find('/') != std::string_view::npos) return readFraction(text);
  return parseStrict(text);
}

}  // namespace quorvane::MathUtils

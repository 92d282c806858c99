#include "quorvel/shared/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace quorvel {

namespace {

// Beyond this magnitude every double is a whole number with more digits than a fixed text
// should show.
constexpr double kExponentFrom = 1e21;
constexpr double kExponentBelow = 1e-6;

std::string charsOf(double magnitude, std::chars_format format, int precision) {
  // 1e21 has 22 digits, 20 decimals follow, and the scientific form is shorter still.
  std::array<char, 64> buffer{};
  const auto end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format, precision).ptr;
  return std::string(buffer.data(), end);
}

// Adds one unit in the last place of a text of digits with one point.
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

// A finite magnitude below 1e21 with `decimals` digits after the point. A tie at `decimals`
// digits is a value of exactly decimals + 1 binary fraction digits (value * 2^(decimals + 1) is
// an odd whole number); its exact decimal text then has decimals + 1 digits, the last a 5, which
// goes up. Any other value to_chars rounds to the nearest text, which has no tie to break.
std::string fixedMagnitude(double magnitude, int decimals) {
  const double scaled = std::ldexp(magnitude, decimals + 1);
  const bool tie = scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
  if (!tie) return charsOf(magnitude, std::chars_format::fixed, decimals);
  std::string text = charsOf(magnitude, std::chars_format::fixed, decimals + 1);
  text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  incrementLastDigit(text);
  return text;
}

}  // namespace

std::string decimalText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const std::string sign = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return sign + "0.0";

  // The shortest digits that read back as the value, and the power of ten of the first.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::scientific)
                       .ptr;
  const std::string scientific(buffer.data(), end);  // "d[.ddd]e[+-]xx"
  const auto e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);
  const int exponent = std::stoi(scientific.substr(e + 1));

  if (magnitude >= kExponentFrom || magnitude < kExponentBelow) {
    std::string text = sign + digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
  }
  const auto count = static_cast<int>(digits.size());
  if (exponent < 0) return sign + "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
  if (exponent + 1 >= count)
    return sign + digits + std::string(std::size_t(exponent + 1 - count), '0') + ".0";
  const auto point = std::size_t(exponent + 1);
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

std::string fixedText(double value, int decimals) {
  if (decimals < 0 || decimals > 20) throw std::invalid_argument("decimals out of range 0..20");
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value) || magnitude >= kExponentFrom) return decimalText(value);
  const std::string text = fixedMagnitude(magnitude, decimals);
  return std::signbit(value) ? "-" + text : text;
}

std::string wholeText(double value) {
  const std::string text = fixedText(value, 0);
  return text == "-0" ? "0" : text;
}

}  // namespace quorvel

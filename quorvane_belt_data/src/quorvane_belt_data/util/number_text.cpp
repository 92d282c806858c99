#include "quorvane_belt_data/util/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvane {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Exact doubles, for the quotient of a plain decimal's digits and its point.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Number of digits after the point in the exact decimal expansion of a finite double: a
// binary fraction m * 2^-k (m odd) has exactly k of them.
int exactFractionDigits(double magnitude) {
  if (magnitude == 0) return 0;
  int e = 0;
  double f = std::frexp(magnitude, &e);  // magnitude = f * 2^e, f in [0.5, 1)
  auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  int e2 = e - 53;
  while ((m & 1u) == 0) {
    m >>= 1;
    ++e2;
  }
  return e2 < 0 ? -e2 : 0;
}

// The double's exact decimal expansion as "int.frac" without sign, with at least `minFrac`
// fractional digits. Printing with at least the exact digit count involves no rounding.
std::string exactDigits(double magnitude, int minFrac) {
  int frac = std::max(exactFractionDigits(magnitude), minFrac);
  std::vector<char> buf(static_cast<std::size_t>(frac) + 32);
  auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, frac);
  return std::string(buf.data(), res.ptr);
}

}  // namespace

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                           std::chars_format::scientific);
  std::string sci(buf.data(), res.ptr);
  // sci is "d[.ddd]e[+-]xx": split into significant digits and decimal exponent.
  auto ePos = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  int exp10 = std::stoi(sci.substr(ePos + 1));
  int k = static_cast<int>(digits.size());
  int n = exp10 + 1;  // position of the decimal point relative to the digits

  std::string out = value < 0 ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
           digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out.append(".").append(digits, 1);
    int e = n - 1;
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(e));
  }
  return out;
}

std::string formatFixed(double value, int decimals) {
  if (decimals < 0 || decimals > 20) throw std::invalid_argument("decimals out of range 0..20");
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return formatDouble(value);
  // A whole number at no decimals is its plain digits, which the exact expansion below would
  // also give; part numbers write lengths and counts this way at every row.
  if (decimals == 0 && std::fabs(value) < 9223372036854775808.0 && value == std::trunc(value)) {
    std::array<char, 21> text;
    text[0] = '-';
    const auto digits = std::to_chars(text.data() + 1, text.data() + text.size(),
                                      static_cast<std::uint64_t>(std::fabs(value)));
    return std::string(std::signbit(value) ? text.data() : text.data() + 1, digits.ptr);
  }

  std::string exact = exactDigits(std::fabs(value), decimals + 1);
  auto point = exact.find('.');
  std::string intPart = exact.substr(0, point);
  std::string frac = exact.substr(point + 1);
  std::string kept = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
  // Digits beyond the kept ones decide; an exact half ("5000...") rounds up in magnitude.
  bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0) {
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  std::size_t intLen = kept.size() - static_cast<std::size_t>(decimals);
  std::string out = kept.substr(0, intLen);
  if (decimals > 0) out.append(".").append(kept, intLen);
  // Any negative value keeps its sign, negative zero included ("-0.00").
  if (std::signbit(value)) out.insert(out.begin(), '-');
  return out;
}

double roundHalfAway(double value) {
  return std::round(value);
}

std::int64_t roundToInt(double value) {
  return truncToInt(std::round(value));
}

std::int64_t truncToInt(double value) {
  if (!std::isfinite(value)) {
    throw NonFiniteValueError("cannot convert " + formatDouble(value) + " to a whole number");
  }
  double t = std::trunc(value);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) {
    throw NonFiniteValueError("value " + formatDouble(value) + " is out of the integer range");
  }
  return static_cast<std::int64_t>(t);
}

std::optional<double> tryParseDouble(std::string_view text) {
  // Unsigned plain decimals without blanks, nearly every catalogue cell, in one pass: the same
  // quotient as the general reading's below, without its trimming and word checks.
  if (!text.empty() && text.size() <= 16) {
    std::uint64_t digits = 0;
    std::size_t point = text.size();
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      } else if (c == '.' && point == text.size()) {
        point = i;
      } else {
        break;
      }
    }
    const std::size_t mantissaDigits = point == text.size() ? text.size() : text.size() - 1;
    if (i == text.size() && mantissaDigits > 0 && mantissaDigits <= 15) {
      const std::size_t fractionDigits = point == text.size() ? 0 : text.size() - point - 1;
      const double whole = static_cast<double>(digits);
      return fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
    }
  }
  std::string_view s = trim(text);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = s;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (body == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  // Grammar: digits* [. digits*] [(e|E) [+-] digits+], with at least one mantissa digit. The
  // mantissa's digits are gathered on the way (only the first 19 can matter below).
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  std::uint64_t digits = 0;
  std::size_t fractionDigits = 0;
  auto gather = [&](bool fraction) {
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
      if (mantissaDigits < 19) digits = digits * 10 + static_cast<std::uint64_t>(body[i] - '0');
      ++mantissaDigits;
      if (fraction) ++fractionDigits;
      ++i;
    }
  };
  gather(false);
  if (i < body.size() && body[i] == '.') {
    ++i;
    gather(true);
  }
  if (mantissaDigits == 0) return std::nullopt;
  bool exponent = false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;

  // Plain decimals of at most 15 digits and no exponent, which is what catalogue cells hold:
  // the digits form a whole number below 2^53 and the point a power of ten up to 10^15, both
  // exact doubles, so their quotient is the correctly rounded value, as from_chars gives it.
  if (mantissaDigits <= 15 && !exponent) {
    const double whole = static_cast<double>(digits);
    const double value = fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
  }

  double result = 0;
  // from_chars does not take a leading '+'; the sign is applied afterwards.
  auto res = std::from_chars(body.data(), body.data() + body.size(), result);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as a decimal reader does.
    bool tiny = false;
    auto ePos = body.find_first_of("eE");
    if (ePos != std::string_view::npos && body.find('-', ePos) != std::string_view::npos)
      tiny = true;
    result = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -result : result;
}

double parseLenient(std::string_view text) {
  return tryParseDouble(text).value_or(0.0);
}

double parseLenient(const std::optional<std::string>& text) {
  return text ? parseLenient(std::string_view(*text)) : 0.0;
}

double parseStrict(std::string_view text) {
  auto v = tryParseDouble(text);
  if (!v) throw NumberFormatError("Invalid double: \"" + std::string(text) + "\"");
  return *v;
}

std::optional<std::int64_t> tryParseWhole(std::string_view text) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  constexpr std::uint64_t kMaxPos = static_cast<std::uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > kMaxPos + 1) return std::nullopt;
    if (magnitude == kMaxPos + 1) return INT64_MIN;
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMaxPos) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::int64_t parseWhole(std::string_view text) {
  auto v = tryParseWhole(text);
  if (!v) throw NumberFormatError("Invalid number: \"" + std::string(text) + "\"");
  return *v;
}

}  // namespace quorvane

#include "zelq/record_numbers.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "zelq/errors.h"

namespace zelq {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Optional sign, digits with an optional point and fraction (at least one digit), optional
// exponent with at least one digit; nothing else.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < n && isDigit(text[i])) ++i;
    return i - from;
  };
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == n;
}

bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// What a looser reading (strtod and its kind) takes for a number, in whole or in part: after
// blanks and a sign, a digit, a point before a digit, or one of the words "inf", "infinity" and
// "nan" standing alone (with blanks around at most).
bool looksNumeric(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  std::string_view rest = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  if (rest[0] == '-' || rest[0] == '+') rest.remove_prefix(1);
  if (rest.empty()) return false;
  if (isDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && isDigit(rest[1]))) return true;
  for (const std::string_view word : {"inf", "infinity", "nan"}) {
    if (rest.size() == word.size() && startsWithNoCase(rest, word)) return true;
  }
  // "nan(...)", as strtod reads it.
  return startsWithNoCase(rest, "nan(") && rest.back() == ')';
}

[[noreturn]] void cannotTake(const std::string& where) {
  throw MalformedAnswerError(where + " is no number this application can hold");
}

}  // namespace

std::optional<double> recordNumberText(std::string_view text, const std::string& where) {
  if (isPlainDecimal(text)) {
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
      // Nearer zero than any double, or beyond the largest: read as the JSON reader reads a
      // number (strtod in the "C" locale), which gives the nearest double, zero of the number's
      // sign below the smallest. Only a number no double holds is refused.
      static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
      value = strtod_l(std::string(first, last).c_str(), nullptr, cLocale);
    } else if (ec != std::errc() || end != last) {
      cannotTake(where);
    }
    if (!std::isfinite(value)) cannotTake(where);
    return value;
  }
  if (looksNumeric(text)) cannotTake(where);
  return std::nullopt;
}

std::optional<double> recordNumber(const Json& value, const std::string& where) {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) cannotTake(where);
    return number;
  }
  if (value.is_string()) return recordNumberText(value.get_ref<const std::string&>(), where);
  return std::nullopt;
}

std::optional<std::int64_t> recordInteger(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace zelq

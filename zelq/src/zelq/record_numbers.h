// One rule for every number of a drive-history record read back from the service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zelq/http.h"

namespace zelq {

// A number of a record: a JSON number, or a text in plain decimal form (an optional sign,
// digits with an optional point, an optional exponent). A text that holds no number at all
// ("abc", "") and a value of another kind are no number: std::nullopt, and the caller keeps its
// lenient reading. Anything a looser reading would turn into some number (hexadecimal, "inf",
// "nan", blanks before or after the digits, digits followed by other characters), and a number
// no double holds (beyond the largest), is never taken as another value: it throws
// MalformedAnswerError naming `where`. A number is read as its nearest double, in a text as in a
// JSON number: one nearer zero than the smallest double is zero of its sign ("1e-400" and 1e-400
// both read as 0).
std::optional<double> recordNumber(const Json& value, const std::string& where);

// The same rule for a text on its own.
std::optional<double> recordNumberText(std::string_view text, const std::string& where);

// A JSON integer that fits 64 signed bits; std::nullopt for anything else (a larger unsigned
// integer would otherwise wrap round to a negative one).
std::optional<std::int64_t> recordInteger(const Json& value);

}  // namespace zelq

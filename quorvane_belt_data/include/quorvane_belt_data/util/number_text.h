#pragma once

// Every number <-> text conversion the calculation relies on lives here, so that catalogue
// texts, result rows and report fields agree to the last digit.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane {

// Thrown by the strict parsers; the message names the offending text.
class NumberFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when a value that must become a count or a rounded whole number is not finite
// or out of range.
class NonFiniteValueError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// Shortest text that reads back as the same double; integral values get ".0"; exponent
// form ("1e+21", "1.5e-7") at or above 1e21 and below 1e-6 in magnitude; "NaN",
// "Infinity", "-Infinity"; negative zero is "-0.0".
std::string formatDouble(double value);

// Fixed-point text with `decimals` digits after the point (0..20). The exact binary value is
// rounded, and an exact tie goes away from zero (0.125 -> "0.13", 2.5 -> "3"). Magnitudes at
// or above 1e21 and non-finite values fall back to formatDouble.
std::string formatFixed(double value, int decimals);

// Round half away from zero to a whole number (kept as double).
double roundHalfAway(double value);

// Round half away from zero to a whole number; throws NonFiniteValueError when the value is
// not finite or does not fit.
std::int64_t roundToInt(double value);

// Truncation toward zero for counts; throws NonFiniteValueError when not finite or out of range.
std::int64_t truncToInt(double value);

// Decimal floating-point text: optional surrounding white space, optional sign, digits with an
// optional point and exponent, or "NaN" / "Infinity". Anything else is not a number.
std::optional<double> tryParseDouble(std::string_view text);

// Lenient reading: missing or not a number gives 0.
double parseLenient(std::string_view text);
double parseLenient(const std::optional<std::string>& text);
inline double parseLenient(const char* text) {
  return parseLenient(std::string_view(text));
}
inline double parseLenient(const std::string& text) {
  return parseLenient(std::string_view(text));
}

// Strict reading: throws NumberFormatError when the text is not a number.
double parseStrict(std::string_view text);

// Whole number: optional surrounding white space, optional sign and decimal digits only (no
// point, no exponent, no hexadecimal); must fit 64 bits.
std::optional<std::int64_t> tryParseWhole(std::string_view text);
std::int64_t parseWhole(std::string_view text);

}  // namespace quorvane

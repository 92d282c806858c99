// The application's number texts, one rule for each kind of text: what it sends to the belt
// library and to the drive-history service, and what the grid, the forms and the reports build
// their texts on (format_double.h adds the displayed forms). The belt library writes its own
// texts by the same rules; a test of the door holds the two to each other.
#pragma once

#include <string>

namespace quorvel {

// The shortest text that reads back as the same double, a whole number with ".0" ("800.0",
// "100000.0", "62.5"); exponent form at or above 1e21 and below 1e-6 in magnitude ("1e+21",
// "1.5e-7"); "NaN", "Infinity", "-Infinity"; negative zero is "-0.0".
std::string decimalText(double value);

// `decimals` (0 to 20) digits after the point: the exact binary value rounded, an exact tie away
// from zero (0.125 -> "0.13", 2.5 -> "3"); a negative value keeps its sign ("-0.00"). At or
// above 1e21 in magnitude, and when not finite, the value is written as decimalText writes it.
std::string fixedText(double value, int decimals);

// Rounded to a whole number, an exact half away from zero, without a point ("72", "-3"); zero
// has no sign. At or above 1e21 in magnitude, and when not finite, as decimalText writes it.
std::string wholeText(double value);

}  // namespace quorvel

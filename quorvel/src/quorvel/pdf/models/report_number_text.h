// The report pages' number texts: the rules of number_text.h, with what a report prints for a
// value that is not a number.
#pragma once

#include <QString>

namespace quorvel::report_numbers {

// Shortest round-trip text with ".0" for whole numbers (12.0, 1e+21, NaN): decimalText.
QString plain(double value);

// `decimals` digits, exact ties away from zero (fixedText); a value that is not a number
// prints "0".
QString fixed(double value, int decimals);

// Rounded to a whole number, ties away from zero, without a decimal point (wholeText); "0" for
// NaN.
QString whole(double value);

// Round half away from zero, kept as a double.
double roundHalfAway(double value);

}  // namespace quorvel::report_numbers

// The report pages' door to the one numbers module of the belt library.
#pragma once

#include <QString>

namespace quorvel::report_numbers {

// Shortest round-trip text with ".0" for whole numbers (12.0, 1e+21, NaN).
QString plain(double value);

// `decimals` digits, exact ties away from zero; a value that is not a number prints "0".
QString fixed(double value, int decimals);

// Rounded to a whole number, ties away from zero, without a decimal point; "0" for NaN.
QString whole(double value);

// Round half away from zero, kept as a double.
double roundHalfAway(double value);

}  // namespace quorvel::report_numbers

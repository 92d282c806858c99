// The displayed forms of measurements, built on the fixed-decimals rule of number_text.h.
#pragma once

#include <QString>

namespace quorvel {

// English decimal pattern with 0 to 2 fraction digits: thousands grouped with ",", "." as the
// decimal point, rounded to the second decimal as fixedText rounds (an exact tie of the binary
// value goes away from zero), no trailing fraction zeros, no sign on zero: 1234.5 -> "1,234.5", 2.0
// -> "2", 3.14159 -> "3.14". Non-finite values give "NaN", "∞" and "-∞".
QString formatDouble(double number);

// A shown belt length: `formatDouble`'s rounding, always with two fraction digits, so lengths
// read alike whatever their value: 2266.2 -> "2,266.20", 4000 -> "4,000.00".
QString formatLength(double length);

}  // namespace quorvel

// The fourteen columns of the results grid: the belt type column with the radio button and the
// thirteen data columns, with their headers, sort kinds, default filters and relative widths.
#pragma once

#include <array>
#include <vector>

#include <QString>

#include "quorvel/shared/units.h"

namespace quorvel {

// The thirteen data columns, in grid order.
enum class BeltResultColumnProperty {
  beltPartNumber,
  driverDiameter,
  drivenDiameter,
  bushing,
  annualEnergy,
  centerDistance,
  driveNSpeed,
  actualServiceFactor,
  noiseLevel,
  beltSpeed,
  overallWidth,
  overallLength,
  driveConsts,
};

QString toString(BeltResultColumnProperty property);

// Grid columns: 0 is the belt type, 1 + property the data columns.
enum class BeltResultColumn {
  beltType,
  beltPartNumber,
  driveRDiameter,
  driveNDiameter,
  bushing,
  annualEnergy,
  centerDistance,
  driveNSpeed,
  actualServiceFactor,
  noiseLevel,
  beltSpeed,
  overallWidth,
  overallLength,
  driveConsts,
};

inline constexpr int kBeltResultColumnCount = 14;

enum class ResultFilterKind { text, range };

struct BeltResultColumnSpec {
  const char* fieldKey;
  const char* header;  // lines separated by \n, without the unit line
  bool hasUnitLine;    // a length column: " [unit]" follows as one more line
  bool isNumeric;      // sorted as numbers
  ResultFilterKind filter;
  int width;
};

const BeltResultColumnSpec& columnSpec(BeltResultColumn column);
// The header text with the unit line for lengths ("Inch" or "mm").
QString columnHeader(BeltResultColumn column, LengthUnit dimensionUnit);
// The data property of a data column; beltType has none (the caller must not ask).
BeltResultColumnProperty propertyOf(BeltResultColumn column);

// Splits `available` pixels among the columns in proportion to their design widths, except that a
// column never gets less than its entry of `minimums`: such a column keeps its minimum and the
// others share what is left. The last column takes the remainder. When the minimums alone
// exceed `available`, every column gets its minimum (the view then scrolls sideways).
std::vector<int> fitColumnWidths(const std::vector<int>& minimums, int available);

}  // namespace quorvel

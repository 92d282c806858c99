// The text every grid cell shows (and its filter tests), with lengths in inches or millimetres.
#pragma once

#include <QString>

#include "quorvel/belt_results/helper/belt_result_column.h"
#include "quorvel/belt_results/model/belt_result.h"

namespace quorvel {

// Shortest text that reads back as the same double (decimalText): "250.0", "2.5", "1e-7",
// "1e+21", "NaN", "Infinity", "-Infinity".
QString plainNumberText(double value);
// A length in mm as shown: inches rounded to hundredths (halves away from zero), else mm.
QString lengthText(double millimetres, bool isInch);

struct BeltResultCellItem {
  const BeltResult* beltResult = nullptr;  // shared with the results state, never null
  BeltResultColumnProperty columnProperty = BeltResultColumnProperty::beltPartNumber;
  bool isInch = false;

  QString toString() const;
  QString getDimensionSpecificString(double value) const { return lengthText(value, isInch); }
};

// The cell item of a data column for the grid's unit: pulley sizes that are teeth counts are
// never converted.
BeltResultCellItem cellItem(const BeltResult& result, BeltResultColumnProperty property,
                            bool gridInInches);

}  // namespace quorvel

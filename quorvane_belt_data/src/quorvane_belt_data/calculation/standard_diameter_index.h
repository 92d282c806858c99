#pragma once

// Where a search over a section's recommended pulleys starts and ends, written once for every
// line: the line visitor hands over the accessor that reads a row's standard diameter (datum,
// first effective or pitch diameter).

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane::StandardDiameterIndex {

// New designs: the first row at or above `minDiameter`, the row count when there is none.
// Fixed pulleys: the first row within 1 mm of `minDiameter`, else 0.
int first(const BeltDriveType& type, const BaseBeltData& catalogue, bool newDesign,
          double minDiameter);

// New designs: the last row at or below `maxDiameter` (the last row for 0), -1 when there is
// none. Fixed pulleys: the last row within 1 mm of `maxDiameter`, else 0.
int last(const BeltDriveType& type, const BaseBeltData& catalogue, bool newDesign,
         double maxDiameter);

}  // namespace quorvane::StandardDiameterIndex

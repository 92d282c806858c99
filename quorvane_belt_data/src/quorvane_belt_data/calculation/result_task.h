#pragma once

// The scratch record of one belt type's run, handed to every engine call of that run; each type
// starts with a new one.

#include <optional>

#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"

namespace quorvane {

struct PulleyXY;

struct ResultTask {
  PulleyXY* driver = nullptr;     // the drive's pulley 0 (the same object)
  PulleyXY* driven = nullptr;     // the drive's pulley 1 (the same object)
  double centerDistance = 0;      // mm, centre distance of the candidate in hand
  double outsideDiameterSum = 0;  // mm
  double power = 0;               // kW the candidate transmits
  double bestBeltCount = 0;       // friction engines: fewest belts or ribs so far
  double bestDeviation = 0;       // mm, centre-distance deviation of the best try
  double bestLength = 0;          // mm, belt length of the best try
  double bestWidth = 0;           // mm, synchronous engines: narrowest width so far
  int teethInMesh = 0;            // on the smaller pulley
  std::optional<CentreDistanceAllowance> centreDistanceAllowance;  // of the current length
  // While a stock-length search runs, the row of the length in hand, in place of the copy above
  // (the search copies its last row there when it ends).
  const CentreDistanceAllowance* lengthAllowance = nullptr;
  // The allowance of the current length, or null.
  const CentreDistanceAllowance* allowance() const {
    if (lengthAllowance) return lengthAllowance;
    return centreDistanceAllowance ? &*centreDistanceAllowance : nullptr;
  }
};

}  // namespace quorvane

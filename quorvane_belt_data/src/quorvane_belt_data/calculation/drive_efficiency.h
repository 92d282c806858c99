#pragma once

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane::BeltDriveUtils {

// Efficiency (fraction) of a belt drive whose smaller pulley has diameter `diameter` mm,
// transmitting `power` kW with a belt (set) rated `ratedPower` kW. Synchronous belts depend on
// the diameter and the load; V and ribbed belts on the diameter only. A synchronous drive
// without a positive rating gets no load deduction.
double getEfficiency(const BeltDriveType& type, double diameter, double power, double ratedPower);

}  // namespace quorvane::BeltDriveUtils

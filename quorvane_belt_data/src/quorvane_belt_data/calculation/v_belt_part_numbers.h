#pragma once

#include <string>

#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane::BeltDriveUtils {

// Order designation of a V-belt set: the belt count followed by the catalogue name for a stock
// length, or by the section and a length code otherwise. Empty for sections without a
// designation (wedge Z, and sections that are not V-belts). Throws NonFiniteValueError when the
// belt count is not finite.
std::string getBeltPartNumber(const Belt& belt, const std::string& catalogueName,
                              const BeltDriveType& type);

}  // namespace quorvane::BeltDriveUtils

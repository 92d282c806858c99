#pragma once

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane::BeltDriveUtils {

// Smallest tooth count a sprocket of this synchronous section should have at `speed` rpm.
// 1000 means the section is not permissible at that speed; 0 means no limit (every type that is
// not a synchronous section).
int getWarnTeeth(const BeltDriveType& type, double speed);

}  // namespace quorvane::BeltDriveUtils

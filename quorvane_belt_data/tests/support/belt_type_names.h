#pragma once

// Short names of the product-line types for the tests' tables.

#include <vector>

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

using BDT = BeltDriveType;
using TypeList = std::vector<BeltDriveType>;

}  // namespace quorvane

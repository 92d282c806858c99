#pragma once

#include <optional>
#include <vector>

#include "quorvane_belt_data/models/belt_category.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

// One group of sections as offered in belt selection.
struct BeltType {
  std::optional<BeltCategory> category{};  // absent for synchronous groups
  BeltDesignType designType;
  std::vector<BeltDriveType> beltDriveTypes{};  // display order
  bool isDiscontinued = false;                  // not offered for new drives
};

}  // namespace quorvane

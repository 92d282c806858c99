#pragma once

#include <string>

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

// Entry of a line's list of name appendices: `appendix` for a matching width, `name` otherwise.
struct BeltTypeNameAppendix {
  BeltDriveType beltDriveType;
  double width = -1;  // mm; -1 means any width
  std::string appendix{};
  std::string name{};
};

}  // namespace quorvane

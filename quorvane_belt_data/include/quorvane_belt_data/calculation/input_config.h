#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

// The design session's belt selection and the two speeds of its last diameter calculation.
// The selection is held by shared pointer: the session reorders the caller's list in place and
// copies made with copyWith keep the very same list object.
struct InputConfig {
  // Null until the first selection (absent, not an empty list).
  std::shared_ptr<std::vector<BeltDriveType>> beltDriveTypeList{};
  double driveRSpeed = 0;  // rpm
  double driveNSpeed = 0;  // rpm

  struct Changes {
    std::optional<double> driveRSpeed{};
    std::optional<double> driveNSpeed{};
  };

  InputConfig copyWith(const Changes& changes) const {
    return InputConfig{
        .beltDriveTypeList = beltDriveTypeList,
        .driveRSpeed = changes.driveRSpeed.value_or(driveRSpeed),
        .driveNSpeed = changes.driveNSpeed.value_or(driveNSpeed),
    };
  }
  InputConfig copyWith() const { return copyWith(Changes{}); }
};

}  // namespace quorvane

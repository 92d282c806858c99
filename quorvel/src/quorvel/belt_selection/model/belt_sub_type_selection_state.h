// The selection summary of one design type under the current search; colours the per-type
// "Select All" and "Unselect" links.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "quorvel/belt_selection/model/belt_selection_data.h"

namespace quorvel {

struct BeltSubTypeSelectionState {
  bool hasUnselectedBelts = true;  // some shown section of the type is not ticked
  bool hasSelectedBelts = false;   // some shown section of the type is ticked
  bool operator==(const BeltSubTypeSelectionState&) const = default;
};

// One entry per design type, keyed by the type's value name; made once and shared by every
// model of the holder.
using BeltSubTypeSelectionStates = std::map<std::string, BeltSubTypeSelectionState>;

inline std::string designTypeKey(const BeltDesignType& type) {
  return std::string(type.name());
}

}  // namespace quorvel

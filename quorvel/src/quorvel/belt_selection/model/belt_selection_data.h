// One belt group of the selection screen and its selectable sections. Sections are shared
// objects: a group shown under a search holds the very items of the full group, so a tick
// made through the filtered view is the tick of the section itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/provider/belt_values.h"

namespace quorvel {

struct BeltItem {
  BeltDriveType beltDriveType;
  bool isSelected = false;

  // The section's label: its alternative name, else its short name.
  std::string label() const;
};

struct BeltSelectionData {
  std::optional<BeltCategory> category;  // none for synchronous groups
  BeltDesignType designType;
  std::vector<std::shared_ptr<BeltItem>> beltItems;
  bool isNoLongerSold = false;

  // A group of the catalogue with fresh, unticked items.
  static BeltSelectionData fromBeltType(const BeltType& group);
  // The same group showing only `items` (shared, not copied).
  BeltSelectionData withItems(std::vector<std::shared_ptr<BeltItem>> items) const;
};

using BeltGroupList = std::vector<BeltSelectionData>;

}  // namespace quorvel

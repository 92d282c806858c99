#include "quorvel/belt_selection/model/belt_selection_data.h"

namespace quorvel {

std::string BeltItem::label() const {
  return beltDriveType.alternativeName.value_or(beltDriveType.shortName);
}

BeltSelectionData BeltSelectionData::fromBeltType(const BeltType& group) {
  BeltSelectionData data{group.category, group.designType, {}, group.isDiscontinued};
  data.beltItems.reserve(group.beltDriveTypes.size());
  for (const auto& section : group.beltDriveTypes) {
    data.beltItems.push_back(std::make_shared<BeltItem>(BeltItem{section, false}));
  }
  return data;
}

BeltSelectionData BeltSelectionData::withItems(std::vector<std::shared_ptr<BeltItem>> items) const {
  return BeltSelectionData{category, designType, std::move(items), isNoLongerSold};
}

}  // namespace quorvel

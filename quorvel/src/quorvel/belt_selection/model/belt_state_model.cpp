#include "quorvel/belt_selection/model/belt_state_model.h"

#include <set>
#include <string>

namespace quorvel {

namespace {

BeltGroupList groupsOf(const std::vector<BeltType>& types) {
  BeltGroupList groups;
  groups.reserve(types.size());
  for (const auto& type : types) groups.push_back(BeltSelectionData::fromBeltType(type));
  return groups;
}

void collectTicked(const BeltGroupList& groups, std::vector<BeltDriveType>& out) {
  for (const auto& group : groups) {
    for (const auto& item : group.beltItems) {
      if (item->isSelected) out.push_back(item->beltDriveType);
    }
  }
}

}  // namespace

BeltStateModel::BeltStateModel(BeltGroupList vBelts, BeltGroupList syncs, BeltGroupList filteredV,
                               BeltGroupList filteredSync,
                               std::shared_ptr<BeltSubTypeSelectionStates> subTypes)
    : vBeltDataList(std::move(vBelts)),
      synchronousBeltList(std::move(syncs)),
      filteredVBeltDataList(std::move(filteredV)),
      filteredSynchronousBeltList(std::move(filteredSync)),
      subTypeSelectionStates(std::move(subTypes)) {}

std::shared_ptr<BeltStateModel> BeltStateModel::initial(
    const QuorvaneBeltDataSdkProvider& provider) {
  return initial(provider.loadVBeltTypeList(), provider.loadSynchronousBeltList());
}

std::shared_ptr<BeltStateModel> BeltStateModel::initial(const std::vector<BeltType>& vBelts,
                                                        const std::vector<BeltType>& syncs) {
  BeltGroupList v = groupsOf(vBelts);
  BeltGroupList s = groupsOf(syncs);
  BeltGroupList sold;
  for (const auto& group : s) {
    if (!group.isNoLongerSold) sold.push_back(group);
  }
  auto subTypes = std::make_shared<BeltSubTypeSelectionStates>();
  for (const auto& type : BeltDesignType::values()) (*subTypes)[designTypeKey(type)] = {};
  BeltGroupList filteredV = v;
  return std::make_shared<BeltStateModel>(std::move(v), std::move(s), std::move(filteredV),
                                          std::move(sold), std::move(subTypes));
}

bool BeltStateModel::summarise(const BeltGroupList& list) {
  std::set<std::string> met;
  int count = 0;
  int ticked = 0;
  for (const auto& group : list) {
    auto& entry = (*subTypeSelectionStates)[designTypeKey(group.designType)];
    if (met.insert(designTypeKey(group.designType)).second) entry = {false, false};
    for (const auto& item : group.beltItems) {
      ++count;
      if (item->isSelected) {
        ++ticked;
        entry.hasSelectedBelts = true;
      } else {
        entry.hasUnselectedBelts = true;
      }
    }
  }
  return count > 0 && ticked == count;
}

std::shared_ptr<BeltStateModel> BeltStateModel::copyWith(const CopyWith& changes) {
  // While an existing drive is designed the flags keep the values they had when the mode
  // changed: its screen offers no select-all actions.
  if (!isExistingDriveDesign) {
    if (changes.filteredVBeltDataList) allVBeltSelected = summarise(*changes.filteredVBeltDataList);
    if (changes.filteredSynchronousBeltList) {
      allSynchronousBeltSelected = summarise(*changes.filteredSynchronousBeltList);
    }
  }
  auto next = std::make_shared<BeltStateModel>(
      vBeltDataList, synchronousBeltList,
      changes.filteredVBeltDataList.value_or(filteredVBeltDataList),
      changes.filteredSynchronousBeltList.value_or(filteredSynchronousBeltList),
      subTypeSelectionStates);
  next->allVBeltSelected = allVBeltSelected;
  next->allSynchronousBeltSelected = allSynchronousBeltSelected;
  next->selectedBeltList = getBeltSelected();
  next->isExistingDriveDesign = isExistingDriveDesign;
  next->historyEntity = changes.history.value_or(historyEntity);
  next->isLoading = changes.isLoading.value_or(isLoading);
  return next;
}

std::shared_ptr<BeltStateModel> BeltStateModel::clearSelection() {
  historyEntity = nullptr;
  untickAll();
  CopyWith changes;
  changes.filteredVBeltDataList = vBeltDataList;
  changes.filteredSynchronousBeltList = getSynchronousBeltList();
  return copyWith(changes);
}

void BeltStateModel::untickAll() {
  for (const auto* list : {&vBeltDataList, &synchronousBeltList}) {
    for (const auto& group : *list) {
      for (const auto& item : group.beltItems) item->isSelected = false;
    }
  }
}

SelectedBelts BeltStateModel::getBeltSelected() const {
  SelectedBelts selected;
  collectTicked(vBeltDataList, selected.vBelt);
  collectTicked(getSynchronousBeltList(), selected.synchronousBelt);
  return selected;
}

BeltGroupList BeltStateModel::getSynchronousBeltList() const {
  if (isExistingDriveDesign) return synchronousBeltList;
  BeltGroupList sold;
  for (const auto& group : synchronousBeltList) {
    if (!group.isNoLongerSold) sold.push_back(group);
  }
  return sold;
}

const BeltSubTypeSelectionState* BeltStateModel::subTypeState(const BeltDesignType& type) const {
  if (!subTypeSelectionStates) return nullptr;
  auto found = subTypeSelectionStates->find(designTypeKey(type));
  return found == subTypeSelectionStates->end() ? nullptr : &found->second;
}

}  // namespace quorvel

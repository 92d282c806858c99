// Everything the belt selection shows: both families of groups with their ticks, the views under
// the current search, the new/existing-drive mode and the saved project the selection came
// from. Models are plain objects shared by pointer: the holder and the dashboard write some
// fields into the current model before the next one is derived, and the group lists, items and
// sub-type map are shared between successive models.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "quorvel/belt_selection/model/belt_selection_data.h"
#include "quorvel/belt_selection/model/belt_sub_type_selection_state.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

// The ticked sections of each family, V-belts first.
struct SelectedBelts {
  std::vector<BeltDriveType> vBelt;
  std::vector<BeltDriveType> synchronousBelt;

  bool any() const { return !vBelt.empty() || !synchronousBelt.empty(); }
};

class BeltStateModel {
 public:
  BeltStateModel(BeltGroupList vBeltDataList, BeltGroupList synchronousBeltList,
                 BeltGroupList filteredVBeltDataList, BeltGroupList filteredSynchronousBeltList,
                 std::shared_ptr<BeltSubTypeSelectionStates> subTypeSelectionStates);

  // The starting model: the provider's groups, nothing ticked, new-drive mode.
  static std::shared_ptr<BeltStateModel> initial(const QuorvaneBeltDataSdkProvider& provider);
  static std::shared_ptr<BeltStateModel> initial(const std::vector<BeltType>& vBelts,
                                                 const std::vector<BeltType>& syncs);

  struct CopyWith {
    std::optional<BeltGroupList> filteredVBeltDataList;
    std::optional<BeltGroupList> filteredSynchronousBeltList;
    std::optional<std::shared_ptr<DriveHistoryEntity>> history;
    std::optional<bool> isLoading;
  };
  // The next model. For a new drive the all-selected flags and the sub-type summaries of the
  // given filtered lists are recomputed first, on this model.
  std::shared_ptr<BeltStateModel> copyWith(const CopyWith& changes = {});
  // Unticks everything, forgets the saved project and drops the search.
  std::shared_ptr<BeltStateModel> clearSelection();
  // The ticked sections of all groups, whatever the search shows; for a new drive without the
  // groups that are no longer sold.
  SelectedBelts getBeltSelected() const;
  // The synchronous groups of the current mode: all of them for an existing drive, else those
  // still sold.
  BeltGroupList getSynchronousBeltList() const;
  // Unticks every section of both families.
  void untickAll();

  const BeltSubTypeSelectionState* subTypeState(const BeltDesignType& type) const;

  BeltGroupList vBeltDataList;
  BeltGroupList synchronousBeltList;
  BeltGroupList filteredVBeltDataList;
  BeltGroupList filteredSynchronousBeltList;
  bool allVBeltSelected = false;
  bool allSynchronousBeltSelected = false;
  SelectedBelts selectedBeltList;
  bool isExistingDriveDesign = false;
  std::shared_ptr<BeltSubTypeSelectionStates> subTypeSelectionStates;
  std::shared_ptr<DriveHistoryEntity> historyEntity;
  bool isLoading = false;

 private:
  // Recomputes the summaries of `list`'s design types and returns the family's all-selected
  // flag.
  bool summarise(const BeltGroupList& list);
};

}  // namespace quorvel

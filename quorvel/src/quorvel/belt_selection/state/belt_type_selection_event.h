// The events of the belt selection holder.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "quorvel/belt_selection/model/belt_selection_data.h"
#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

struct SelectAllVBeltEvent {};
struct UnSelectAllVBeltEvent {};
struct SelectAllSynchronousBeltEvent {};
struct UnSelectAllSynchronousBeltEvent {};
struct SelectAllBeltsOfTypeEvent {
  BeltDesignType beltDesignType;
  bool isVBelt = true;
};
struct UnSelectAllBeltsOfTypeEvent {
  BeltDesignType beltDesignType;
  bool isVBelt = true;
};
struct BeltSelectionToggleEvent {
  std::shared_ptr<BeltItem> beltItem;
  bool isSelected = false;  // the new value
};
struct FilterBeltsEvent {
  std::string searchText;
};
struct SearchBarHoveredStateChange {};
struct ClearBeltSelectionEvent {};
struct SetHistoryDataEvent {
  std::shared_ptr<DriveHistoryEntity> historyEntity;
};
struct FetchHistoryDataEvent {
  std::string historyId;
};

using BeltTypeSelectionEvent =
    std::variant<SelectAllVBeltEvent, UnSelectAllVBeltEvent, SelectAllSynchronousBeltEvent,
                 UnSelectAllSynchronousBeltEvent, SelectAllBeltsOfTypeEvent,
                 UnSelectAllBeltsOfTypeEvent, BeltSelectionToggleEvent, FilterBeltsEvent,
                 SearchBarHoveredStateChange, ClearBeltSelectionEvent, SetHistoryDataEvent,
                 FetchHistoryDataEvent>;

}  // namespace quorvel

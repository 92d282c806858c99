// The app-wide holder of the belt-section selection behind step 1 of the design road: two
// families of groups, the ticks, the search, the new/existing-drive mode (single selection for
// an existing drive) and the saved project the selection was loaded from.
#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/belt_selection/repos/belt_history_source.h"
#include "quorvel/belt_selection/state/belt_type_selection_event.h"
#include "quorvel/belt_selection/state/belt_type_selection_state.h"
#include "quorvel/shared/state/bloc.h"

namespace quorvel {

// The failed-fetch texts shown to the user.
inline constexpr const char* kHistoryNotFoundMessage =
    "The saved project could not be found. It may have been deleted.";
inline constexpr const char* kHistoryFetchErrorMessage = "The saved project could not be loaded.";

class BeltTypeSelectionBloc
    : public Bloc<BeltTypeSelectionEvent, BeltTypeSelectionState, BeltSelectionNotification> {
 public:
  BeltTypeSelectionBloc(BeltHistorySource& driveHistoryService,
                        QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                        QObject* parent = nullptr);

  // The model of the current state; the dashboard writes the mode into it in place.
  BeltStateModel& model() const { return *state().model; }

  // The search's result over the given groups (exposed for tests of the matching rules).
  static BeltGroupList filterGroups(const BeltGroupList& groups, const std::string& searchText,
                                    bool matchCategory);

 private:
  using Kind = BeltTypeSelectionState::Kind;
  void changed(std::shared_ptr<BeltStateModel> next);
  void setAll(const BeltGroupList& groups, bool ticked,
              const std::optional<BeltDesignType>& onlyType = std::nullopt);
  void onToggle(const BeltSelectionToggleEvent& event);
  void onFilter(const FilterBeltsEvent& event);
  // Steps shared by a handed and a fetched project: mode, clearing, preselection.
  std::shared_ptr<BeltStateModel> applyHistory(const DriveHistoryEntity& record);
  QCoro::Task<> onFetch(FetchHistoryDataEvent event);
  void fetchFailed(const std::string& message);

  BeltHistorySource& _driveHistoryService;
  QuorvaneBeltDataSdkProvider& _beltDataSdkProvider;
};

}  // namespace quorvel

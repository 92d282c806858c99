#include "quorvel/dashboard/state/design_road_actions.h"

namespace quorvel {

bool DesignRoadActions::startDriveDesign(bool existing) {
  _results.clearPreviousResultData();
  const BeltStateModel& model = _beltBloc.model();
  const bool reset = model.isExistingDriveDesign != existing || model.historyEntity != nullptr;
  if (reset) {
    _beltBloc.add(ClearBeltSelectionEvent{});
    _design.clearDriveSelectionEvent();
    _serviceFactor.clear();
  }
  // In place, before the lists are rebuilt for the new mode and before the screen opens.
  _beltBloc.model().isExistingDriveDesign = existing;
  if (reset) _beltBloc.add(ClearBeltSelectionEvent{});
  return reset;
}

void DesignRoadActions::openSavedProject(std::shared_ptr<DriveHistoryEntity> record) {
  _results.clearPreviousResultData();
  _beltBloc.add(SetHistoryDataEvent{std::move(record)});
}

}  // namespace quorvel

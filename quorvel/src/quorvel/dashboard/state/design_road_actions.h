// The dashboard's ways into the design road: a new or an existing drive design (clearing the
// results every time, and the selection, design and service factor only when the mode changes
// or a saved project was loaded), and opening a saved project.
#pragma once

#include <memory>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"

namespace quorvel {

class DesignRoadActions {
 public:
  DesignRoadActions(BeltResultCubit& results, BeltTypeSelectionBloc& beltBloc,
                    DriveDesignCubit& design, ServiceFactorCubit& serviceFactor)
      : _results(results), _beltBloc(beltBloc), _design(design), _serviceFactor(serviceFactor) {}

  // Prepares the holders for a new (false) or existing (true) drive design; true when the road
  // was reset. The caller then opens the belt selection.
  bool startDriveDesign(bool existing);
  // Hands a saved project to the belt selection; the caller then opens it by id.
  void openSavedProject(std::shared_ptr<DriveHistoryEntity> record);
  // Done each time the dashboard page is created.
  void onDashboardCreated() { _design.clearDriveSelectionEvent(); }

 private:
  BeltResultCubit& _results;
  BeltTypeSelectionBloc& _beltBloc;
  DriveDesignCubit& _design;
  ServiceFactorCubit& _serviceFactor;
};

}  // namespace quorvel

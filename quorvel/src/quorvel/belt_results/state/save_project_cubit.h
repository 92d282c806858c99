// The save dialog's holder: edits of the name and description, and the save and copy flows.
// A project is stored locally unless the session was lost or the request can never be
// accepted; a project the service did not take is reported as kept on this computer, and a
// failure of the local store ends the request with an error that says whether the service has
// the project. Until the project is stored here, saving the same thing again (the same design
// and chosen row, or a copy of the same project under the same name), from this dialog or any
// other, sends the same client record id (the results repository keeps it), so the service
// keeps one. Closing the dialog does not cancel a running request: the project is still stored,
// only no state is emitted. A project goes only into the projects of the user signed in when its
// save began: signed out meanwhile, the request ends with an error that says where it is.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_state.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

class SaveProjectCubit : public Cubit<SaveProjectState> {
 public:
  SaveProjectCubit(BeltResultRepo& beltResultRepo, DriveHistoryRepo& driveHistoryRepo,
                   std::optional<std::string> name, std::optional<std::string> description,
                   std::optional<bool> isProjectDetailsUpdated, QObject* parent = nullptr);

  // Called with the stored record once a new project (not a copy) is stored, even when the
  // holder is gone by then: the results it was saved from then know their project.
  using ProjectStored = std::function<void(std::shared_ptr<const DriveHistoryEntity>)>;
  void setOnProjectStored(ProjectStored onStored) { _onProjectStored = std::move(onStored); }

  void updateDriveName(std::string name);
  void updateDriveDescription(std::string description);
  // chosenRow: the results row saved with the design (BeltResultState::selectedRowKey).
  QCoro::Task<> saveProject(std::string name, std::string description, DriveHistoryEntity design,
                            std::string chosenRow = {});
  QCoro::Task<> saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record, std::string name,
                                std::string description);

 private:
  BeltResultRepo& _beltResultRepo;
  DriveHistoryRepo& _driveHistoryRepo;
  ProjectStored _onProjectStored;
};

}  // namespace quorvel

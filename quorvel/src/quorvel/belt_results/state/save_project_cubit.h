// The save dialog's holder: edits of the name and description, and the save and copy flows.
// A project is stored locally unless the session was lost or the request can never be
// accepted; a project the service did not take is reported as kept on this computer, and a
// failure of the local store ends the request with an error that says whether the service has
// the project; trying again (from this dialog or a new one of the same results) then sends the
// same client record id, so the service keeps one. Closing
// the dialog does not cancel a running request: the project is still stored, only no state is
// emitted.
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
                   std::optional<bool> isProjectDetailsUpdated, QObject* parent = nullptr,
                   std::shared_ptr<std::string> retrySlot = nullptr);

  // Called with the stored record once a new project (not a copy) is stored, even when the
  // holder is gone by then: the results it was saved from then know their project.
  using ProjectStored = std::function<void(std::shared_ptr<const DriveHistoryEntity>)>;
  void setOnProjectStored(ProjectStored onStored) { _onProjectStored = std::move(onStored); }

  void updateDriveName(std::string name);
  void updateDriveDescription(std::string description);
  QCoro::Task<> saveProject(std::string name, std::string description, DriveHistoryEntity design);
  QCoro::Task<> saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record, std::string name,
                                std::string description);

 private:
  BeltResultRepo& _beltResultRepo;
  DriveHistoryRepo& _driveHistoryRepo;
  ProjectStored _onProjectStored;
  // The clientRecordId of the last attempt when the service may hold its project but this
  // computer could not store it: the next attempt sends it again rather than a new one. Shared
  // with the results being saved when they give one, so that a save from a new dialog sends
  // it too; kept up to date even when the holder is gone before the attempt ends.
  std::shared_ptr<std::string> _retryOf;
};

}  // namespace quorvel

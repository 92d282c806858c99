// The save dialog's holder: edits of the name and description, and the save and copy flows. A
// new project is stored on this computer first and then sent (the drive-history save's steps);
// every save is a new project, and a retry of one whose answer was lost is the record's own
// upload. A project the service did not take is reported as kept on this computer; a failed
// local write ends the request with an error saying nothing was sent. Closing the dialog does not
// cancel a running request: the save still ends, only no state is emitted. A project goes only
// into the projects of the account signed in when its save began, and out under its session.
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
  // Called with the named notice of a save or copy that the service did not confirm (kept here
  // for the next synchronisation) or that did not end stored for upload (not saved, its session
  // gone, another account signed in), even when the holder is gone by then,
  // so that the user is told wherever they are; `sessionEnded` when the session was gone.
  using ProjectNotSaved = std::function<void(const std::string& notice, bool sessionEnded)>;
  void setOnProjectNotSaved(ProjectNotSaved onNotSaved) { _onNotSaved = std::move(onNotSaved); }

  void updateDriveName(std::string name);
  void updateDriveDescription(std::string description);
  QCoro::Task<> saveProject(std::string name, std::string description, DriveHistoryEntity design);
  QCoro::Task<> saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record, std::string name,
                                std::string description);

 private:
  BeltResultRepo& _beltResultRepo;
  DriveHistoryRepo& _driveHistoryRepo;
  ProjectStored _onProjectStored;
  ProjectNotSaved _onNotSaved;
};

}  // namespace quorvel

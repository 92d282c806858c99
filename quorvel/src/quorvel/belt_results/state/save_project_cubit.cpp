#include "quorvel/belt_results/state/save_project_cubit.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "quorvel/drive_history/repos/project_save.h"
#include "quorvel/drive_history/state/drive_history_errors.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

// The state that ends a save or copy.
SaveProjectState endOf(const SaveOutcome& outcome, const std::string& name,
                       const std::string& description) {
  switch (outcome.kind) {
    case SaveOutcome::Kind::online:
      return SaveProjectState::saved(false);
    case SaveOutcome::Kind::thisComputerOnly:
      // Said by the state; the synchronisation that uploads it logs what it meets.
      return SaveProjectState::saved(true);
    case SaveOutcome::Kind::lostSession:
      return SaveProjectState::unAuthorised();
    case SaveOutcome::Kind::notSaved:
    case SaveOutcome::Kind::accountChanged:
      break;
  }
  if (outcome.error) logHistoryFailure("the project was not saved: ", outcome.error);
  return SaveProjectState::failed(name, description, newProjectFailureMessage(outcome));
}

// Tells the named notice of a save that the service did not confirm or that was not stored for
// upload.
void tellNotSaved(const SaveProjectCubit::ProjectNotSaved& onNotSaved, const SaveOutcome& outcome,
                  const std::string& name) {
  if (!onNotSaved) return;
  switch (outcome.kind) {
    case SaveOutcome::Kind::online:
      return;
    case SaveOutcome::Kind::thisComputerOnly:
    case SaveOutcome::Kind::lostSession:
    case SaveOutcome::Kind::notSaved:
    case SaveOutcome::Kind::accountChanged:
      break;
  }
  onNotSaved(newProjectNotice(outcome, name), outcome.kind == SaveOutcome::Kind::lostSession);
}

}  // namespace

SaveProjectCubit::SaveProjectCubit(BeltResultRepo& beltResultRepo,
                                   DriveHistoryRepo& driveHistoryRepo,
                                   std::optional<std::string> name,
                                   std::optional<std::string> description,
                                   std::optional<bool> isProjectDetailsUpdated, QObject* parent)
    : Cubit(SaveProjectState::editing(name.value_or(""), description.value_or(""),
                                      isProjectDetailsUpdated.value_or(false)),
            parent),
      _beltResultRepo(beltResultRepo),
      _driveHistoryRepo(driveHistoryRepo) {}

void SaveProjectCubit::updateDriveName(std::string name) {
  emitState(SaveProjectState::editing(std::move(name), state().description,
                                      state().isProjectDetailsUpdated));
}

void SaveProjectCubit::updateDriveDescription(std::string description) {
  emitState(SaveProjectState::editing(state().name, std::move(description),
                                      state().isProjectDetailsUpdated));
}

QCoro::Task<> SaveProjectCubit::saveProject(std::string name, std::string description,
                                            DriveHistoryEntity design) {
  const std::string shownName = state().name;
  const std::string shownDescription = state().description;
  emitState(SaveProjectState::requested(shownName, shownDescription));
  QPointer<SaveProjectCubit> self(this);
  const ProjectStored onStored = _onProjectStored;
  const ProjectNotSaved onNotSaved = _onNotSaved;
  SaveOutcome outcome;
  try {
    NewProject project = newProjectOfDesign(name, description, design);
    outcome = co_await saveNewProject(_driveHistoryRepo, _beltResultRepo.createSender(),
                                      std::move(project));
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  const bool stored = outcome.kind == SaveOutcome::Kind::online ||
                      outcome.kind == SaveOutcome::Kind::thisComputerOnly;
  if (stored && onStored) onStored(outcome.record);
  SaveProjectState end = endOf(outcome, shownName, shownDescription);
  if (self) self->emitState(std::move(end));
  tellNotSaved(onNotSaved, outcome, name);
}

QCoro::Task<> SaveProjectCubit::saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record,
                                                std::string name, std::string description) {
  emitState(SaveProjectState::requested(name, description));
  QPointer<SaveProjectCubit> self(this);
  const ProjectNotSaved onNotSaved = _onNotSaved;
  SaveOutcome outcome;
  if (record) {
    NewProject project = newProjectCopyOf(*record, name, description);
    outcome = co_await saveNewProject(_driveHistoryRepo, _beltResultRepo.createSender(),
                                      std::move(project));
  }
  SaveProjectState end = endOf(outcome, name, description);
  if (self) self->emitState(std::move(end));
  if (record) tellNotSaved(onNotSaved, outcome, name);
}

}  // namespace quorvel

#include "quorvel/belt_results/state/save_project_cubit.h"

#include <exception>

#include <QPointer>

#include "quorvel/drive_history/state/drive_history_errors.h"

namespace quorvel {

namespace {

// What a later attempt of the same save does, said where the service holds the project.
constexpr const char* kSaveAgain =
    " Saving again does not store it online twice, as long as the application stays open.";
constexpr const char* kCopyAgain =
    " Saving the copy again under this name does not store it online twice, as long as the "
    "application stays open.";

// Stores what the repository built and gives the state that ends the request. Runs on after
// the dialog (and its holder) closed: the repositories are app-wide. savingUser: the user whose
// projects were open when the save began; only their box takes the project.
QCoro::Task<SaveProjectState> storeOutcome(BeltResultRepo& repo, DriveHistoryRepo& history,
                                           std::string savingUser, vyrd::ApiResult result,
                                           std::shared_ptr<DriveHistoryEntity> record,
                                           SaveNewRecordOptions options, std::string name,
                                           std::string description, const char* againNote) {
  if (result == vyrd::ApiResult::unauthorized) co_return SaveProjectState::unAuthorised();
  if (repo.invalidRequestMessage) {
    // A record the service can never accept would fail every later synchronisation.
    co_return SaveProjectState::failed(
        name, description, "The project cannot be saved: " + *repo.invalidRequestMessage + ".");
  }
  if (!record) {
    co_return SaveProjectState::failed(name, description,
                                       "The project cannot be saved: there is no record.");
  }
  const auto response = repo.createResponse;
  options.clientRecordId = repo.clientRecordId;
  const bool online = result == vyrd::ApiResult::success && response && response->historyId &&
                      !response->historyId->empty();
  if (history.userId() != savingUser) {
    // Signed out (and perhaps in as another account) while the request was on its way: nothing
    // of it goes into the projects open now.
    co_return SaveProjectState::failed(
        name, description,
        online ? "The project is stored in the online drive history of the account that saved "
                 "it, but that account was signed out before it could be saved on this computer."
               : "The project was not saved: its account was signed out before it could be saved "
                 "on this computer, and the drive-history service did not confirm storing it.");
  }
  const Attempt<void> stored = co_await attempt(history.saveNewRecord(response, record, options));
  if (stored.error) {
    logHistoryFailure("storing the project failed: ", stored.error);
    const std::string failure = historyFailure(stored.error).message;
    if (online) {
      // A repeat stored nothing new: the service holds what the earlier attempt sent, which
      // may have had another name.
      const std::string where = response->repeated
                                    ? "The project is stored in your online drive history as an "
                                      "earlier attempt saved it"
                                    : "The project is stored in your online drive history";
      co_return SaveProjectState::failed(
          name, description,
          where + ", but it could not be saved on this computer: " + failure + againNote);
    }
    co_return SaveProjectState::failed(
        name, description,
        "The project could not be saved on this computer, and the drive-history service did not "
        "confirm storing it: " +
            failure);
  }
  co_return SaveProjectState::saved(!online);
}

// Ends the attempt that sent `sentId`: its id is kept for the next attempt of the same save
// unless the project is stored here.
void endAttempt(BeltResultRepo& repo, const std::string& subject, const std::string& sentId,
                SaveProjectState::Kind end) {
  repo.attemptEnded(subject, sentId, end == SaveProjectState::Kind::saved);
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
                                            DriveHistoryEntity design, std::string chosenRow) {
  const std::string shownName = state().name;
  const std::string shownDescription = state().description;
  emitState(SaveProjectState::requested(shownName, shownDescription));
  QPointer<SaveProjectCubit> self(this);
  BeltResultRepo& repo = _beltResultRepo;
  DriveHistoryRepo& history = _driveHistoryRepo;
  const ProjectStored onStored = _onProjectStored;
  const std::string savingUser = history.userId();
  const vyrd::ApiResult result = co_await repo.saveProject(std::move(name), std::move(description),
                                                           std::move(design), std::move(chosenRow));
  // Taken now: the repository is app-wide and a later save replaces its record.
  const std::shared_ptr<DriveHistoryEntity> record = repo.historyEntity;
  const std::string sentId = repo.clientRecordId;
  const std::string subject = repo.subject;
  // Named: GCC 12 destroys an aggregate temporary of a co_await expression twice.
  const SaveNewRecordOptions options;
  SaveProjectState end = co_await storeOutcome(repo, history, savingUser, result, record, options,
                                               shownName, shownDescription, kSaveAgain);
  if (end.kind == SaveProjectState::Kind::saved && onStored) onStored(record);
  endAttempt(repo, subject, sentId, end.kind);
  if (self) self->emitState(std::move(end));
}

QCoro::Task<> SaveProjectCubit::saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record,
                                                std::string name, std::string description) {
  emitState(SaveProjectState::requested(name, description));
  QPointer<SaveProjectCubit> self(this);
  BeltResultRepo& repo = _beltResultRepo;
  DriveHistoryRepo& history = _driveHistoryRepo;
  const std::string savingUser = history.userId();
  const vyrd::ApiResult result = co_await repo.saveDriveDesignRecord(record, name, description);
  const std::string sentId = repo.clientRecordId;
  const std::string subject = repo.subject;
  // The store makes the clone; the saved record itself is left as it is.
  auto source = std::const_pointer_cast<DriveHistoryEntity>(record);
  const SaveNewRecordOptions options{name, description, true};
  SaveProjectState end = co_await storeOutcome(repo, history, savingUser, result, source, options,
                                               name, description, kCopyAgain);
  endAttempt(repo, subject, sentId, end.kind);
  if (self) self->emitState(std::move(end));
}

}  // namespace quorvel

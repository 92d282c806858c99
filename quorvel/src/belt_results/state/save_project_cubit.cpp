/*
 * Moves a save dialog through its states: edits re-emit the editing state, and both save paths
 * emit the requested state, await the repository and pass its result to one shared store step.
 * Unless the cubit is gone by then, that step ends in an unauthorised, failed or saved state. The
 * cubit can be destroyed while a coroutine is suspended, so members are touched after an await
 * only once a QPointer check has passed.
 */
#include "belt_results/state/save_project_cubit.h"

#include <exception>

#include <QLoggingCategory>
#include <QPointer>

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcSave, "quorvel.save_project")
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
                                            SavedProjectInputs inputs) {
  // The requested state repeats the text held in the current state, not the arguments; the copy
  // path shows its arguments instead.
  emitState(SaveProjectState::requested(state().name, state().description));
  // Taken before the await: it turns null when the cubit is destroyed, while a plain this would
  // dangle.
  QPointer<QObject> self(this);
  const vyrd::ApiResult result =
      co_await _beltResultRepo.saveProject(std::move(name), std::move(description), inputs);
  if (!self) co_return;  // the dialog closed meanwhile
  // Named: GCC 12 destroys an aggregate temporary of a co_await expression twice.
  const SaveNewRecordOptions options;
  co_await store(result, _beltResultRepo.historyEntity, options);
}

QCoro::Task<> SaveProjectCubit::saveCopyProject(std::shared_ptr<const DriveHistoryEntity> record,
                                                std::string name, std::string description) {
  emitState(SaveProjectState::requested(name, description));
  QPointer<QObject> self(this);
  const vyrd::ApiResult result =
      co_await _beltResultRepo.saveDriveDesignRecord(record, name, description);
  if (!self) co_return;
  // The clone is made by the store; the saved record itself is left as it is.
  auto source = std::const_pointer_cast<DriveHistoryEntity>(record);
  // The name and description are moved only here, because the request above still needed them.
  const SaveNewRecordOptions options{std::move(name), std::move(description), true};
  co_await store(result, source, options);
}

QCoro::Task<> SaveProjectCubit::store(vyrd::ApiResult result,
                                      std::shared_ptr<DriveHistoryEntity> record,
                                      SaveNewRecordOptions options) {
  if (result == vyrd::ApiResult::unauthorized) {
    emitState(SaveProjectState::unAuthorised());
    co_return;
  }
  if (_beltResultRepo.invalidRequestMessage) {
    // A record the service can never accept would fail every later synchronisation.
    emitState(SaveProjectState::failed(
        "The project cannot be saved: " + *_beltResultRepo.invalidRequestMessage + "."));
    co_return;
  }
  if (!record) {
    emitState(SaveProjectState::failed("The project cannot be saved: there is no record."));
    co_return;
  }
  // Read before the await, so one response serves both the online test and the store even if the
  // repository's member changes meanwhile.
  const auto response = _beltResultRepo.createResponse;
  // Success alone is not enough: with an empty history id the record is still stored, but the
  // final state is saved(true).
  const bool online = result == vyrd::ApiResult::success && response && response->historyId &&
                      !response->historyId->empty();
  QPointer<QObject> self(this);
  // The message is copied out of the handler because what() lives no longer than the exception,
  // and the liveness check must come before any emit.
  std::optional<std::string> failure;
  try {
    co_await _driveHistoryRepo.saveNewRecord(response, record, options);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!self) co_return;
  if (failure) {
    qCWarning(lcSave) << "storing the project failed:" << failure->c_str();
    emitState(
        SaveProjectState::failed("The project could not be saved on this computer: " + *failure));
    co_return;
  }
  emitState(SaveProjectState::saved(!online));
}

}  // namespace quorvel

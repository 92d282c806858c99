#include "quorvel/app/state/saved_project_history_link.h"

#include <stdexcept>

#include "quorvel/app/state/app_state.h"
#include "quorvel/drive_history/repos/project_save.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"

namespace quorvel {

bool SavedProjectHistoryLink::isRepoInitialized() const {
  return _app.hasDriveHistory() && _app.driveHistoryCubit().isRepoInitialized();
}

void SavedProjectHistoryLink::loadNonDeletedRecords() {
  if (isRepoInitialized()) _app.driveHistoryCubit().loadNonDeletedRecords();
}

void SavedProjectHistoryLink::syncWithServer() {
  if (isRepoInitialized()) _app.driveHistoryCubit().syncWithServer();
}

QCoro::Task<Result<void>> SavedProjectHistoryLink::createUpdatedRecord(
    std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description,
    DriveHistoryEntity design) {
  if (!record || !isRepoInitialized()) {
    co_return Result<void>::fail(FailureKind::storage, "The project store is not open.");
  }
  std::shared_ptr<DriveHistoryEntity> updated;
  try {
    updated = updatedProjectOf(*record, name, description, design);
  } catch (const std::exception& error) {
    co_return Result<void>::fail(FailureKind::invalidInput, error.what());
  }
  co_return co_await _app.driveHistoryCubit().updateRecordAndConfirm(std::move(updated));
}

}  // namespace quorvel

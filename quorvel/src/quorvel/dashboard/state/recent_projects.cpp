#include "quorvel/dashboard/state/recent_projects.h"

#include <algorithm>

#include "quorvel/drive_history/state/drive_history_errors.h"
#include "quorvel/shared/clock.h"

namespace quorvel {

RecentProjects::RecentProjects(QObject* parent) : Cubit(RecentHistoryView{}, parent) {}

void RecentProjects::attachRepo(DriveHistoryRepo* repo) {
  _repo = repo;
  loadNonDeletedRecords();
}

void RecentProjects::setOffline(bool offline) {
  RecentHistoryView next = state();
  next.shouldShowOfflineBanner = offline;
  emitState(std::move(next));
}

void RecentProjects::loadNonDeletedRecords() {
  [](RecentProjects* self) -> QCoro::Task<> {
    try {
      co_await guarded(self, self->reload(true));
    } catch (const ContextDestroyed&) {
    }
  }(this);
}

QCoro::Task<> RecentProjects::reload(bool showLoading) {
  if (!_repo) {
    RecentHistoryView empty;
    empty.shouldShowOfflineBanner = state().shouldShowOfflineBanner;
    emitState(std::move(empty));
    co_return;
  }
  if (showLoading) {
    RecentHistoryView loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
  }
  RecentHistoryView next = state();
  next.isLoading = false;
  next.storeError.clear();
  next.storeRecoverable = false;
  next.syncError.clear();
  try {
    auto all = co_await guarded(this, _repo->getAllDriveHistories());
    next.unreadableRecordCount = co_await guarded(this, _repo->unreadableRecordCount());
    if (_history)
      next.unreadableRecordCount += _history->driveHistoryService().unreadableAtService();
    std::erase_if(all, [](const auto& r) { return !r || r->syncStatus == "deleted"; });
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a->lastModificationDate > b->lastModificationDate;
    });
    if (all.size() > kRecentCount) all.resize(kRecentCount);
    next.recentHistoryList = std::move(all);
    next.shouldShowEmptyPlaceHolder = next.recentHistoryList.empty();
  } catch (const ContextDestroyed&) {
    throw;
  } catch (const DriveHistoryStoreError& error) {
    // Said, not shown as an empty history.
    logHistoryFailure("Loading Failed: ", std::current_exception());
    next.recentHistoryList.clear();
    next.shouldShowEmptyPlaceHolder = false;
    next.unreadableRecordCount = 0;
    next.storeError = historyFailure(std::current_exception()).message;
    next.storeRecoverable = error.kind() == DriveHistoryStoreError::Kind::damaged;
  } catch (...) {
    logHistoryFailure("Loading Failed: ", std::current_exception());
  }
  // As the history holder has it now: it reloads this list whenever a synchronisation ends.
  if (_history) next.syncError = _history->state().syncError;
  emitState(std::move(next));
}

QCoro::Task<bool> RecentProjects::updateRecord(std::shared_ptr<DriveHistoryEntity> record) {
  if (!_repo || !record) co_return false;
  if (_history) {
    const Result<void> result = co_await guarded(this, _history->updateRecord(record));
    if (!result.ok()) co_return false;
    co_await reload(false);
    co_return true;
  }
  const DriveHistoryEntity before = *record;
  if (record->isSynced) record->syncStatus = "modified";
  record->lastModificationDate = unixSecondsNow();
  record->isSynced = false;
  try {
    // Under the key the box holds it by: a received project sits under an automatic key.
    co_await guarded(this, _repo->updateDriveHistory(record));
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    logHistoryFailure("Update Failed: ", std::current_exception());
    record->syncStatus = before.syncStatus;
    record->lastModificationDate = before.lastModificationDate;
    record->isSynced = before.isSynced;
    co_return false;
  }
  co_await reload(false);
  co_return true;
}

QCoro::Task<bool> RecentProjects::deleteRecord(std::shared_ptr<DriveHistoryEntity> record) {
  if (!_repo || !record) co_return false;
  if (_history) {
    const Result<void> result = co_await guarded(this, _history->deleteRecord(record));
    if (!result.ok()) co_return false;
    co_await reload(false);
    co_return true;
  }
  const DriveHistoryEntity before = *record;
  try {
    if (!record->isSynced && record->syncStatus == "created") {
      // Never reached the service: nothing to tell it, the record just goes.
      co_await guarded(this, _repo->removeDriveHistory(record));
    } else {
      // The service holds a copy: the next synchronisation deletes it there.
      record->syncStatus = "deleted";
      record->isDeleted = true;
      record->lastModificationDate = unixSecondsNow();
      record->isSynced = true;
      co_await guarded(this, _repo->updateDriveHistory(record));
    }
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    logHistoryFailure("Deletion Failed: ", std::current_exception());
    // Not stored: the record stays what the box holds.
    record->syncStatus = before.syncStatus;
    record->isDeleted = before.isDeleted;
    record->lastModificationDate = before.lastModificationDate;
    record->isSynced = before.isSynced;
    co_return false;
  }
  co_await reload(false);
  co_return true;
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> RecentProjects::getHistoryItem(
    std::string historyId) {
  if (!_repo) co_return std::shared_ptr<DriveHistoryEntity>{};
  // By the project's id, not the box key: received and uploaded projects sit under other keys.
  if (_history)
    co_return co_await guarded(this, _history->driveHistoryService().getHistoryItem(historyId));
  co_return co_await guarded(this, _repo->findLiveRecord(historyId));
}

}  // namespace quorvel

#include "quorvel/drive_history/state/drive_history_cubit.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "quorvel/drive_history/state/drive_history_errors.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

std::string requiredText(const nlohmann::json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || !found->is_string()) {
    throw std::invalid_argument(std::string("the profile has no text under \"") + key + "\"");
  }
  return found->get<std::string>();
}

}  // namespace

DriveHistoryCubit::DriveHistoryCubit(DriveHistoryService& driveHistoryService,
                                     vyrd_store::Store<std::string>& secureStore, QObject* parent)
    : Cubit(DriveHistoryState{}, parent), _service(driveHistoryService), _secureStore(secureStore) {
  QPointer<DriveHistoryCubit> self(this);
  _service.driveHistoryRepo().setOnSaveChanged([self] {
    // After the save's own step has returned; nothing for a holder that is gone or signed out.
    if (!self) return;
    QTimer::singleShot(0, self.data(), [self] {
      if (self && self->_isRepoInitialized) self->_reloadLists();
    });
  });
}

void DriveHistoryCubit::initializeRepo(const nlohmann::json& profileMap) {
  if (profileMap.is_null() || profileMap.empty()) return;
  const std::string userId = requiredText(profileMap, "userId");
  const std::string uniqueKey = requiredText(profileMap, "uniqueKey");
  _service.initialize(userId, uniqueKey);
  vyrd_store::Store<std::string>* store = &_secureStore;
  const std::string text = profileMap.dump();
  offThread(
      this, [store, text] { store->add(kProfileMapKey, text); }, [] {});
  _isRepoInitialized = true;
}

void DriveHistoryCubit::_withSyncState(DriveHistoryState& next, int ending) const {
  next.isSyncing = _syncing - ending > 0;
  next.syncError = _syncError;
}

QCoro::Task<> DriveHistoryCubit::_refreshLists(bool endsSync) {
  Records list = co_await guarded(this, _service.loadNonDeletedRecords());
  const std::size_t unreadable =
      co_await guarded(this, _service.driveHistoryRepo().unreadableRecordCount()) +
      _service.unreadableAtService();
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->lastModificationDate > b->lastModificationDate;
  });
  Records recent(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(list.size(), kRecentHistoryCount)));
  const bool empty = recent.empty();
  DriveHistoryState next = state().copyWith(std::move(list), std::move(recent), false, empty);
  next.storeError.clear();
  next.storeRecoverable = false;
  next.unreadableRecordCount = unreadable;
  next.listsLoaded = true;
  if (endsSync) _syncError.clear();
  _withSyncState(next, endsSync ? 1 : 0);
  emitState(std::move(next));
}

QCoro::Task<> DriveHistoryCubit::loadNonDeletedRecords() {
  emitState(state().copyWith(std::nullopt, std::nullopt, true));
  co_await _reloadLists();
}

QCoro::Task<> DriveHistoryCubit::_reloadLists() {
  const std::exception_ptr error = (co_await attempt(_refreshLists())).error;
  if (!error) co_return;
  logHistoryFailure("Loading Failed: ", error);
  DriveHistoryState next = state().copyWith(std::nullopt, std::nullopt, false);
  const Failure failure = historyFailure(error);
  if (failure.kind == FailureKind::storage) next.storeError = failure.message;
  next.storeRecoverable = false;
  try {
    std::rethrow_exception(error);
  } catch (const DriveHistoryStoreError& e) {
    next.storeRecoverable = e.kind() == DriveHistoryStoreError::Kind::damaged;
  } catch (...) {
  }
  _withSyncState(next);
  emitState(std::move(next));
}

QCoro::Task<Result<std::size_t>> DriveHistoryCubit::recoverDamagedStore() {
  emitState(state().copyWith(std::nullopt, std::nullopt, true));
  Attempt<std::size_t> recovered =
      co_await attempt(guarded(this, _service.driveHistoryRepo().recoverDamagedBox()));
  co_await _reloadLists();
  if (recovered.error) {
    logHistoryFailure("Recovery Failed: ", recovered.error);
    co_return historyFailure(recovered.error);
  }
  if (!isSyncing()) syncWithServer();
  co_return Result<std::size_t>::success(*recovered.value);
}

QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>>
DriveHistoryCubit::loadUnSyncedRecords() {
  Attempt<Records> loaded = co_await attempt(guarded(this, _service.loadUnSyncedRecords()));
  if (loaded.error) {
    logHistoryFailure("Loading Failed: ", loaded.error);
    co_return Records{};
  }
  co_return std::move(*loaded.value);
}

QCoro::Task<Result<void>> DriveHistoryCubit::deleteRecord(
    std::shared_ptr<DriveHistoryEntity> record) {
  // A deletion that cannot be stored changes nothing: the record (the box's own object, which
  // the next synchronisation reads) gets its state back.
  const DriveHistoryEntity before = *record;
  Result<void> result = co_await _markDeleted(record);
  if (!result.ok()) {
    record->syncStatus = before.syncStatus;
    record->isDeleted = before.isDeleted;
    record->isSynced = before.isSynced;
    record->lastModificationDate = before.lastModificationDate;
  }
  co_return result;
}

QCoro::Task<Result<void>> DriveHistoryCubit::_markDeleted(
    std::shared_ptr<DriveHistoryEntity> record) {
  DriveHistoryRepo& repo = _service.driveHistoryRepo();
  if (record->syncStatus == sync_status::created) {
    // No create of it was confirmed, but one may have been stored with its answer lost, or may
    // still land: it stays hidden until a synchronisation has made sure the service holds no
    // live copy (nothing is sent when no create of it ever went out).
    record->syncStatus = sync_status::deleted;
    record->isDeleted = true;
    record->isSynced = false;
    record->lastModificationDate = _service.now();
    QCoro::Task<> mark = repo.updateDriveHistory(record);
    co_return co_await _storeAndSync(std::move(mark), "Deletion Failed: ");
  }
  // The service has a copy (the record was synced once, even if edited since): it is deleted
  // there by the next push, so that a full pull does not bring it back.
  record->syncStatus = sync_status::deleted;
  record->isDeleted = true;
  record->isSynced = true;
  record->lastModificationDate = _service.now();
  QCoro::Task<> mark = repo.updateDriveHistory(record);
  co_return co_await _storeAndSync(std::move(mark), "Deletion Failed: ");
}

QCoro::Task<Result<void>> DriveHistoryCubit::updateRecord(
    std::shared_ptr<DriveHistoryEntity> record) {
  co_return co_await _updateRecord(std::move(record), false);
}

QCoro::Task<Result<void>> DriveHistoryCubit::updateRecordAndConfirm(
    std::shared_ptr<DriveHistoryEntity> record) {
  co_return co_await _updateRecord(std::move(record), true);
}

QCoro::Task<Result<void>> DriveHistoryCubit::_updateRecord(
    std::shared_ptr<DriveHistoryEntity> record, bool waitForSync) {
  if (!record->isInBox()) {
    // An edit that comes as a new object of a stored project goes into the box's own object:
    // a synchronisation that holds that object (its upload on the way) then sees the edit, and
    // never writes its older copy over it. Its id and sync state are the box's, which may have
    // moved on since the edit's object was made.
    Attempt<std::shared_ptr<DriveHistoryEntity>> found = co_await attempt(
        guarded(this, _service.driveHistoryRepo().findLiveRecord(record->historyId)));
    if (found.error) {
      logHistoryFailure("Update Failed: ", found.error);
      co_return historyFailure(found.error);
    }
    std::shared_ptr<DriveHistoryEntity> live = std::move(*found.value);
    if (live) {
      live->name = record->name;
      live->description = record->description;
      live->driveType = record->driveType;
      live->solutionType = record->solutionType;
      live->selectedBelt = record->selectedBelt;
      live->newDriveDesignData = record->newDriveDesignData;
      live->existingDriveDesignData = record->existingDriveDesignData;
      live->energySavingsData = record->energySavingsData;
      record = live;
    }
  }
  if (record->isSynced) record->syncStatus = sync_status::modified;
  record->lastModificationDate = _service.now();
  record->isSynced = false;
  QCoro::Task<> write = _service.driveHistoryRepo().updateDriveHistory(record);
  if (!waitForSync) co_return co_await _storeAndSync(std::move(write), "Update Failed: ");
  const std::exception_ptr error = (co_await attempt(guarded(this, std::move(write)))).error;
  if (error) {
    logHistoryFailure("Update Failed: ", error);
    co_return historyFailure(error);
  }
  // Waited for, so that the caller learns when the project was deleted elsewhere; without the
  // service the edit stays stored here and goes out with a later synchronisation.
  co_await syncWithServer();
  if (record->deletedElsewhere) {
    co_return deletedElsewhereFailure();
  }
  co_return Result<void>::success();
}

QCoro::Task<Result<void>> DriveHistoryCubit::_storeAndSync(QCoro::Task<> write,
                                                           const char* failurePrefix) {
  const std::exception_ptr error = (co_await attempt(guarded(this, std::move(write)))).error;
  if (error) {
    logHistoryFailure(failurePrefix, error);
    co_return historyFailure(error);
  }
  syncWithServer();
  const std::exception_ptr reload = (co_await attempt(_refreshLists())).error;
  if (reload) logHistoryFailure(failurePrefix, reload);
  co_return Result<void>::success();
}

QCoro::Task<bool> DriveHistoryCubit::syncWithServer() {
  ++_syncing;
  DriveHistoryState start = state().copyWith(std::nullopt, std::nullopt, true);
  _withSyncState(start);
  emitState(std::move(start));
  const std::exception_ptr failure =
      (co_await attempt(guarded(this, _service.syncWithServer()))).error;
  std::exception_ptr error = failure;
  if (!error) error = (co_await attempt(_refreshLists(true))).error;
  --_syncing;
  if (!error) co_return true;
  logHistoryFailure("Sync Failed -> ", error);
  if (isLostSession(error)) {
    DriveHistoryState lost =
        state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    _withSyncState(lost);
    emitState(std::move(lost));
    co_return false;
  }
  if (failure) _syncError = syncFailureMessage(failure);
  co_await _reloadLists();
  if (!state().storeError.empty() && !_syncError.empty() &&
      historyFailure(failure).kind == FailureKind::storage) {
    // The lists cannot be read either and say so themselves: said once.
    _syncError.clear();
    DriveHistoryState next = state();
    _withSyncState(next);
    emitState(std::move(next));
  }
  co_return false;
}

void DriveHistoryCubit::toggleBannerVisibilityStatus(bool value) {
  emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             value));
}

void DriveHistoryCubit::clear() {
  // Signed out: until the next profile opens its user's box, nothing may be read from or
  // written to the previous user's.
  _isRepoInitialized = false;
  _syncError.clear();
  _service.driveHistoryRepo().closeRepo();
  emitState(DriveHistoryState{});
}

}  // namespace quorvel

#include "drive_history/repos/drive_history_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <charconv>
#include <chrono>
#include <unordered_map>

#include <qcoro/qcorosignal.h>

#include "shared/async/off_thread.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcSync, "quorvel.drive_history.sync")

// How many finished runs keep their outcome for callers that still wait on them.
constexpr std::size_t kKeptOutcomes = 32;

using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

std::int64_t parseTimestamp(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw DriveHistoryStoreError(
        DriveHistoryStoreError::Kind::invalidTimestamp,
        "The last synchronisation time stored for your account is not valid; sign in again to "
        "reset it.");
  }
  return value;
}

bool isNotFound(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const zelq::HttpRequestError& e) {
    return e.statusCode == 404;
  } catch (...) {
    return false;
  }
}

// What the service keeps of a record (no description, no local state), for telling whether a
// listed copy is one this computer already knows.
zelq::Json serviceContent(const DriveHistoryEntity& record) {
  const EnergySavingsData energy =
      record.energySavingsData ? *record.energySavingsData : EnergySavingsData{};
  return zelq::Json{
      {"name", record.name},
      {"driveType", record.driveType},
      {"solutionType", record.solutionType},
      {"selectedBelt", record.selectedBelt ? *record.selectedBelt : std::vector<int>{}},
      {"energy", {energy.hoursPerWeek, energy.weeksPerYear, energy.energyCost}},
      {"inputs", driveDesignInputs(record)},
  };
}

}  // namespace

DriveHistoryEntity detachedCopy(const DriveHistoryEntity& record) {
  DriveHistoryEntity copy = record;
  if (record.selectedBelt)
    copy.selectedBelt = std::make_shared<std::vector<int>>(*record.selectedBelt);
  if (record.newDriveDesignData) {
    copy.newDriveDesignData = std::make_shared<NewDriveDesignData>(*record.newDriveDesignData);
  }
  if (record.existingDriveDesignData) {
    copy.existingDriveDesignData =
        std::make_shared<ExistingDriveDesignData>(*record.existingDriveDesignData);
  }
  if (record.energySavingsData) {
    copy.energySavingsData = std::make_shared<EnergySavingsData>(*record.energySavingsData);
  }
  return copy;
}

std::int64_t historyNowSeconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

bool isRecordRefusal(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const zelq::HttpRequestError& e) {
    return e.statusCode >= 400 && e.statusCode < 500 && e.statusCode != 401;
  } catch (const zelq::InvalidRequestException&) {
    return true;
  } catch (const DriveHistoryAnswerWithoutId&) {
    return true;
  } catch (...) {
    return false;
  }
}

DriveHistoryService::DriveHistoryService(DriveHistoryRepo& driveHistoryRepo,
                                         DriveHistoryProvider& driveHistoryProvider,
                                         vyrd_store::Store<std::string>& secureStorageProvider,
                                         QObject* parent)
    : QObject(parent),
      _repo(driveHistoryRepo),
      _provider(driveHistoryProvider),
      _secureStore(secureStorageProvider) {}

void DriveHistoryService::initialize(const std::string& userId, const std::string& uniqueKey) {
  _repo.initializeRepo(userId, uniqueKey);
}

QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>>
DriveHistoryService::loadUnSyncedRecords() {
  Records all = co_await _repo.getAllDriveHistories();
  Records out;
  for (auto& record : all) {
    if (record->syncStatus != sync_status::synced) out.push_back(record);
  }
  co_return out;
}

QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>>
DriveHistoryService::loadNonDeletedRecords() {
  Records all = co_await _repo.getAllDriveHistories();
  Records out;
  for (auto& record : all) {
    if (record->syncStatus != sync_status::deleted) out.push_back(record);
  }
  co_return out;
}

QCoro::Task<bool> DriveHistoryService::syncWithServer() {
  if (_running) {
    // Changes made since the running pull started may be missed by it: one more run follows.
    _rerun = true;
    const qint64 target = _startedRuns + 1;
    while (_finishedRuns < target) {
      co_await qCoro(this, &DriveHistoryService::syncRunFinished);
    }
    const auto found = _outcomes.find(target);
    if (found != _outcomes.end() && found->second) std::rethrow_exception(found->second);
    co_return true;
  }
  _running = true;
  // The service may be closed (the application quitting) while a run awaits: from then on the
  // run must not touch it.
  const QPointer<DriveHistoryService> alive(this);
  qint64 firstRun = 0;
  do {
    _rerun = false;
    const qint64 run = ++_startedRuns;
    if (firstRun == 0) firstRun = run;
    std::exception_ptr error;
    try {
      co_await _runOnce();
    } catch (...) {
      error = std::current_exception();
    }
    if (!alive) throw ContextDestroyed();
    _outcomes[run] = error;
    while (_outcomes.size() > kKeptOutcomes) _outcomes.erase(_outcomes.begin());
    _finishedRuns = run;
    emit syncRunFinished(run);
  } while (_rerun);
  _running = false;
  const auto found = _outcomes.find(firstRun);
  if (found != _outcomes.end() && found->second) std::rethrow_exception(found->second);
  co_return true;
}

void DriveHistoryService::_requireRunUser() const {
  if (_repo.userId() != _runUser) {
    throw DriveHistoryStoreError(DriveHistoryStoreError::Kind::storage,
                                 "The account changed during the synchronisation; it stopped "
                                 "without touching the other account's projects.");
  }
}

QCoro::Task<> DriveHistoryService::_runOnce() {
  // A run belongs to the account whose box was open when it started: after a sign-out or a
  // switch of user, nothing it received may be written into another account's box.
  if (_runUser != _repo.userId()) _knownAtService.clear();
  _runUser = _repo.userId();
  // Taken before the pull: what the service changes while this run is under way is listed
  // again by the next pull.
  const std::int64_t startedAt = _now();
  const std::int64_t since = co_await _readLastSyncTimestamp();
  co_await _pullRemoteChangesFromServer(since);
  co_await _pushLocalChangesToServer();
  co_await _writeLastSyncTimestamp(startedAt);
}

QCoro::Task<std::int64_t> DriveHistoryService::_readLastSyncTimestamp() {
  vyrd_store::Store<std::string>* store = &_secureStore;
  auto read = [store] { return store->get(DriveHistoryRepo::kLastSyncTimestampKey); };
  const std::optional<std::string> stored = co_await offThread(this, read);
  _requireRunUser();
  co_return parseTimestamp(stored.value_or("0"));
}

QCoro::Task<> DriveHistoryService::_writeLastSyncTimestamp(std::int64_t seconds) {
  _requireRunUser();
  vyrd_store::Store<std::string>* store = &_secureStore;
  auto write = [store, seconds] {
    store->add(DriveHistoryRepo::kLastSyncTimestampKey, std::to_string(seconds));
  };
  co_await offThread(this, write);
}

QCoro::Task<> DriveHistoryService::_pullRemoteChangesFromServer(std::int64_t since) {
  DriveHistoryProvider* provider = &_provider;
  auto list = [provider, since] {
    Records received;
    provider->getHistoryList(received, since);
    return received;
  };
  Records received = co_await offThread(this, list);
  _requireRunUser();

  // The first local record of each id, kept current as records are added and removed.
  Records local = co_await _repo.getAllDriveHistories();
  std::unordered_map<std::string, std::shared_ptr<DriveHistoryEntity>> byId;
  for (auto& record : local) byId.try_emplace(record->historyId, record);

  for (auto& remote : received) {
    _requireRunUser();
    const auto found = byId.find(remote->historyId);
    if (found == byId.end()) {
      if (remote->isDeleted) continue;
      // Saved on this computer after the snapshot above (an online save while this runs): the
      // service's copy is that record, not a new one.
      if (auto saved = co_await _repo.findLiveRecord(remote->historyId)) {
        byId.emplace(remote->historyId, saved);
        continue;
      }
      remote->isSynced = true;
      remote->syncStatus = sync_status::synced;
      remote->lastSyncedAt = _now();
      _knownAtService[remote->historyId] = serviceContent(*remote);
      co_await _repo.addDriveHistory(remote);
      // An online save of this project may have been stored while the add was under way (it
      // looked for a pulled copy before this one landed): the saved record is kept.
      auto kept = co_await _repo.dropPulledCopies(remote->historyId);
      byId.emplace(remote->historyId, kept ? kept : remote);
      continue;
    }
    auto current = found->second;
    if (!current->isInBox()) {
      // Removed on this computer meanwhile (a record the service never had): nothing to
      // settle, and writing it would bring it back.
      byId.erase(found);
      continue;
    }
    co_await _resolveConflict(current, remote);
    if (!current->isInBox()) byId.erase(remote->historyId);
  }
}

QCoro::Task<> DriveHistoryService::_resolveConflict(std::shared_ptr<DriveHistoryEntity> local,
                                                    std::shared_ptr<DriveHistoryEntity> remote) {
  if (remote->isDeleted) {
    co_await _repo.removeDriveHistory(local);
    co_return;
  }
  if (local->lastModificationDate > remote->lastModificationDate &&
      local->syncStatus != sync_status::synced) {
    co_return;  // the push sends the local change
  }
  if (local->syncStatus != sync_status::synced) {
    // The listed copy is the very version this computer sent or took last (the listing repeats
    // what changed since the previous run began): it is nothing newer than the local edit,
    // whatever the two clocks say, and the push sends that edit.
    const auto known = _knownAtService.find(remote->historyId);
    if (known != _knownAtService.end() && known->second == serviceContent(*remote)) co_return;
  }
  co_await _updateLocalRecord(local, remote);
}

QCoro::Task<> DriveHistoryService::_updateLocalRecord(std::shared_ptr<DriveHistoryEntity> local,
                                                      std::shared_ptr<DriveHistoryEntity> remote) {
  local->name = remote->name;
  local->dateOfCreation = remote->dateOfCreation;
  local->lastModificationDate = remote->lastModificationDate;
  local->driveType = remote->driveType;
  local->solutionType = remote->solutionType;
  // The service is never sent a description, so an empty one says nothing: the local text
  // stays.
  if (!remote->description.empty()) local->description = remote->description;
  local->isDeleted = remote->isDeleted;
  local->selectedBelt = remote->selectedBelt;
  local->newDriveDesignData = remote->newDriveDesignData;
  local->existingDriveDesignData = remote->existingDriveDesignData;
  local->energySavingsData = remote->energySavingsData;
  local->isSynced = true;
  local->syncStatus = sync_status::synced;
  local->lastSyncedAt = _now();
  _knownAtService[local->historyId] = serviceContent(*remote);
  co_await _repo.updateDriveHistory(local);
}

QCoro::Task<> DriveHistoryService::_pushLocalChangesToServer() {
  Records all = co_await _repo.getAllDriveHistories();
  Records pending;
  for (auto& record : all) {
    if (record->syncStatus != sync_status::synced) pending.push_back(record);
  }
  std::exception_ptr firstRefusal;
  int refusals = 0;
  for (auto& record : pending) {
    _requireRunUser();
    std::exception_ptr error;
    try {
      if (record->syncStatus == sync_status::deleted) {
        co_await _deleteRecordOnServer(record);
      } else {
        co_await _saveRecordToServer(record);
      }
    } catch (const ContextDestroyed&) {
      throw;
    } catch (...) {
      error = std::current_exception();
    }
    if (!error) continue;
    qCWarning(lcSync).noquote() << "Failed to sync record " +
                                       QString::fromStdString(record->historyId) + ": " +
                                       QString::fromStdString(detail::describe(error));
    // One refused record must not hold back the others; anything else (lost session, service
    // or connection down, local store) ends the push here.
    if (!isRecordRefusal(error)) std::rethrow_exception(error);
    if (!firstRefusal) firstRefusal = error;
    ++refusals;
  }
  if (firstRefusal) {
    qCWarning(lcSync) << refusals << "record(s) refused by the service";
    std::rethrow_exception(firstRefusal);
  }
}

QCoro::Task<> DriveHistoryService::_deleteRecordOnServer(
    std::shared_ptr<DriveHistoryEntity> record) {
  if (record->isSynced) {
    DriveHistoryProvider* provider = &_provider;
    const std::string id = record->historyId;
    auto remove = [provider, id] {
      try {
        provider->deleteDriveDesignRecord(id);
      } catch (...) {
        // Already gone at the service: the deletion has happened.
        if (!isNotFound(std::current_exception())) throw;
      }
    };
    co_await offThread(this, remove);
    _requireRunUser();
  }
  co_await _repo.removeDriveHistory(record);
}

QCoro::Task<> DriveHistoryService::_saveRecordToServer(std::shared_ptr<DriveHistoryEntity> record) {
  DriveHistoryProvider* provider = &_provider;
  // What goes out, sub-records included, as it is now: the worker reads this copy only, and
  // the answer is checked against it, so an edit while the request is on its way (even within
  // the same second) is never taken for sent.
  const auto sent = std::make_shared<const DriveHistoryEntity>(detachedCopy(*record));
  const std::string sentStatus = sent->syncStatus;
  std::optional<std::string> yielded;
  if (sentStatus == sync_status::created) {
    auto create = [provider, sent] { return provider->saveDriveDesignRecord(*sent).historyId; };
    yielded = co_await offThread(this, create);
    if (!yielded || yielded->empty()) {
      throw DriveHistoryAnswerWithoutId("the service accepted the record without giving its id");
    }
  } else if (sentStatus == sync_status::modified) {
    auto update = [provider, sent] {
      return provider->updateDriveDesignRecord(*sent).driveSolutionId;
    };
    yielded = co_await offThread(this, update);
  }
  _requireRunUser();
  const bool unchanged = *record == *sent;
  if (yielded && !yielded->empty()) record->historyId = *yielded;
  if (sentStatus == sync_status::created || sentStatus == sync_status::modified) {
    _knownAtService[record->historyId] = serviceContent(*sent);
  }
  record->lastSyncedAt = _now();
  if (record->isInBox() && unchanged) {
    record->syncStatus = sync_status::synced;
    record->isSynced = true;
  } else if (!record->isInBox() || record->syncStatus == sync_status::deleted) {
    // Deleted while it was on its way: the service holds a copy now, so the deletion has to
    // reach it with the next push.
    record->syncStatus = sync_status::deleted;
    record->isDeleted = true;
    record->isSynced = true;
  } else {
    // Edited while it was on its way: the newer values go out as an edit of the service's copy.
    record->syncStatus = sync_status::modified;
    record->isSynced = false;
  }
  co_await _repo.updateDriveHistory(record);
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryService::getHistoryItem(
    std::string historyId) {
  std::shared_ptr<DriveHistoryEntity> local;
  try {
    local = co_await _repo.getDriveHistory(historyId);
    if (!local) {
      // Records that came from the service sit under automatic keys: found by their id, so
      // that a pulled project reopens without the service.
      Records all = co_await _repo.getAllDriveHistories();
      for (auto& record : all) {
        if (record->historyId == historyId) {
          local = record;
          break;
        }
      }
    }
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    qCWarning(lcSync) << "Db access exception";
  }
  if (local) co_return local;
  DriveHistoryProvider* provider = &_provider;
  auto fetch = [provider, historyId] {
    return entityFromService(provider->getHistoryItem(historyId));
  };
  co_return co_await offThread(this, fetch);
}

}  // namespace quorvel

#include "moc_drive_history_service.cpp"

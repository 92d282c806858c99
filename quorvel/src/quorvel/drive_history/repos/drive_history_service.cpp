#include "quorvel/drive_history/repos/drive_history_service.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "quorvel/drive_history/repos/drive_history_sync_log.h"
#include "quorvel/shared/async/off_thread.h"

Q_LOGGING_CATEGORY(lcDriveHistorySync, "quorvel.drive_history.sync")

namespace quorvel {

namespace {

// How many finished runs keep their outcome for callers that still wait on them.
constexpr std::size_t kKeptOutcomes = 32;

// How far a service time may lie beyond the present this computer can vouch for (its own clock,
// or the newest time the service gave in an answer to this computer's change) and still count as
// a time the service has reached. A record dated beyond (a service clock that was far off) never
// moves the next pull's start, so later changes are not skipped.
constexpr std::int64_t kPresentTolerance = 3600;

}  // namespace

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
  if (_repo.userId() != _runUser || _repo.boxGeneration() != _runBox) {
    throw DriveHistoryStoreError(DriveHistoryStoreError::Kind::storage,
                                 "The sign-in changed during the synchronisation; it stopped "
                                 "without touching the projects of the account signed in now.");
  }
}

std::size_t DriveHistoryService::unreadableAtService() const {
  if (_unreadableUser.empty() || _unreadableUser != _repo.userId()) return 0;
  return _unreadableIds.size() + _unreadableWithoutId;
}

bool DriveHistoryService::_unreadableCopy(const DriveHistoryEntity& remote) {
  if (remote.unreadableReason.empty()) {
    // Mended since the pull listed it.
    _unreadableIds.erase(remote.historyId);
    return false;
  }
  _unreadableIds.insert(remote.historyId);
  qCWarning(lcDriveHistorySync).noquote() << "Left a project whose copy could not be read: " +
                                                 QString::fromStdString(remote.unreadableReason);
  return true;
}

QCoro::Task<> DriveHistoryService::_runOnce() {
  // A run belongs to the account whose box was open when it started: after a sign-out or a
  // switch of user, nothing it received may be written into another account's box.
  _runUser = _repo.userId();
  _runBox = _repo.boxGeneration();
  // Every request of the run goes out under the session signed in as it starts, and none under
  // another: a sign-out ends the user's box (closeRepo) before another account can sign in, so a
  // session read after that is caught by the check of the run's user that follows.
  DriveHistoryProvider* provider = &_provider;
  auto signedIn = [provider] { return provider->signedInSession(); };
  _runSession = co_await offThread(this, signedIn);
  _requireRunUser();
  // The box first: one found new or empty holds none of the account's projects, so this pull
  // starts from the beginning whatever time was stored.
  const Records local = co_await _repo.getAllDriveHistories();
  _requireRunUser();
  SyncStart start = co_await _readLastSyncTimestamp();
  const bool refill = local.empty() || _repo.boxIsNew();
  // A start beyond the present (taken from a record dated in the future) would skip every change
  // made since: everything is listed again, and what is known already is recognised.
  if (refill || start.since > _presentBound()) start.since = 0;
  // The next pull's time is the service's own, taken from what this pull received.
  const PullEnd end = co_await _pullRemoteChangesFromServer(start);
  co_await _pushLocalChangesToServer();
  co_await _writeLastSyncTimestamp(end);
  if (refill) _repo.markBoxFilled();
}

std::int64_t DriveHistoryService::_presentBound() const {
  return std::max(_now(), _serviceTimeSeen) + kPresentTolerance;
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
    qCWarning(lcDriveHistorySync) << "Db access exception";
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

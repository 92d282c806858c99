#include "quorvel/drive_history/repos/drive_history_service.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPointer>
#include <charconv>
#include <chrono>
#include <unordered_map>

#include <qcoro/qcorosignal.h>

#include "quorvel/shared/async/off_thread.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcSync, "quorvel.drive_history.sync")

// How many finished runs keep their outcome for callers that still wait on them.
constexpr std::size_t kKeptOutcomes = 32;

// The next pull asks again for this many seconds before the newest service time the last pull
// saw: a change the service stamped a little earlier but had not yet listed is still seen. What
// comes twice is recognised by its id and time.
constexpr std::int64_t kSinceOverlap = 60;

// How far a service time may lie beyond the present this computer can vouch for (its own clock,
// or the newest time the service gave in an answer to this computer's change) and still count as
// a time the service has reached. A record dated beyond (a service clock that was far off) never
// moves the next pull's start, so later changes are not skipped.
constexpr std::int64_t kPresentTolerance = 3600;

// Each pull asks again from this long before the time the last one left, because a service
// clock set back (a clock correction) stamps new changes before it. What is listed again is
// recognised by its id and time and changes nothing.
constexpr std::int64_t kServiceClockStepBack = 3600;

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

// A refusal of the request's body itself (it can never be stored, so no earlier sending of the
// same body was stored either); any other refusal may pass, and says nothing of what is stored.
bool isBodyRefusal(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const zelq::HttpRequestError& e) {
    return e.statusCode == 400 || e.statusCode == 413 || e.statusCode == 422;
  } catch (const zelq::InvalidRequestException&) {
    return true;
  } catch (...) {
    return false;
  }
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

// What the service keeps of a record (no description, no local state; texts as sent), for
// telling whether a listed copy is one this computer already knows.
zelq::Json serviceContent(const DriveHistoryEntity& record) {
  const EnergySavingsData energy =
      record.energySavingsData ? *record.energySavingsData : EnergySavingsData{};
  return zelq::Json{
      {"name", sendableText(record.name)},
      {"driveType", record.driveType},
      {"solutionType", record.solutionType},
      {"selectedBelt", record.selectedBelt ? *record.selectedBelt : std::vector<int>{}},
      {"energy", {energy.hoursPerWeek, energy.weeksPerYear, energy.energyCost}},
      {"inputs", driveDesignInputs(record)},
  };
}

// A short mark of what the service keeps of a record: equal marks, equal content.
std::string versionMark(const DriveHistoryEntity& record) {
  const std::string text = serviceContent(record).dump();
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
  return hash.left(8).toHex().toStdString();
}

// How many marks of versions sent but not confirmed a record keeps (the oldest go first).
constexpr std::size_t kKeptMarks = 8;

bool hasOwnMark(const DriveHistoryEntity& local, const DriveHistoryEntity& remote) {
  if (local.ownVersions.empty()) return false;
  const std::string mark = versionMark(remote);
  std::size_t at = 0;
  while (at <= local.ownVersions.size()) {
    const std::size_t end = std::min(local.ownVersions.find(',', at), local.ownVersions.size());
    if (local.ownVersions.compare(at, end - at, mark) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Adds the mark of content about to be sent; answers whether it was new.
bool rememberSent(DriveHistoryEntity& record, const DriveHistoryEntity& sent) {
  if (hasOwnMark(record, sent)) return false;
  std::vector<std::string> marks;
  std::size_t at = 0;
  while (!record.ownVersions.empty() && at <= record.ownVersions.size()) {
    const std::size_t end = std::min(record.ownVersions.find(',', at), record.ownVersions.size());
    marks.push_back(record.ownVersions.substr(at, end - at));
    at = end + 1;
  }
  marks.push_back(versionMark(sent));
  if (marks.size() > kKeptMarks) marks.erase(marks.begin(), marks.end() - kKeptMarks);
  std::string joined;
  for (const auto& mark : marks) joined += (joined.empty() ? "" : ",") + mark;
  record.ownVersions = joined;
  return true;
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
  qCWarning(lcSync).noquote() << "Left a project whose copy could not be read: " +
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
  std::int64_t since = co_await _readLastSyncTimestamp();
  const bool refill = local.empty() || _repo.boxIsNew();
  // A start beyond the present (taken from a record dated in the future) would skip every change
  // made since: everything is listed again, and what is known already is recognised.
  if (refill || since > _presentBound()) since = 0;
  // The next pull's time is the service's own, taken from what this pull received.
  const std::int64_t next = co_await _pullRemoteChangesFromServer(since);
  co_await _pushLocalChangesToServer();
  co_await _writeLastSyncTimestamp(next);
  if (refill) _repo.markBoxFilled();
}

std::int64_t DriveHistoryService::_presentBound() const {
  return std::max(_now(), _serviceTimeSeen) + kPresentTolerance;
}

QCoro::Task<std::int64_t> DriveHistoryService::_readLastSyncTimestamp() {
  vyrd_store::Store<std::string>* store = &_secureStore;
  auto read = [store] {
    return std::make_pair(store->get(DriveHistoryRepo::kLastSyncTimestampKey),
                          store->get(DriveHistoryRepo::kLastSyncAccountKey));
  };
  const auto [stored, account] = co_await offThread(this, read);
  _requireRunUser();
  const std::int64_t since = parseTimestamp(stored.value_or("0"));
  // A time taken for another account's box (or by a version that did not say whose) says
  // nothing about this one.
  co_return account == _runUser ? since : 0;
}

QCoro::Task<> DriveHistoryService::_writeLastSyncTimestamp(std::int64_t seconds) {
  _requireRunUser();
  vyrd_store::Store<std::string>* store = &_secureStore;
  auto write = [store, seconds, user = _runUser] {
    store->add(DriveHistoryRepo::kLastSyncTimestampKey, std::to_string(seconds));
    store->add(DriveHistoryRepo::kLastSyncAccountKey, user);
  };
  co_await offThread(this, write);
}

QCoro::Task<std::int64_t> DriveHistoryService::_pullRemoteChangesFromServer(std::int64_t since) {
  DriveHistoryProvider* provider = &_provider;
  const std::int64_t asked = std::max<std::int64_t>(0, since - kServiceClockStepBack);
  auto list = [provider, session = _runSession, asked] {
    return provider->listHistory(asked, session);
  };
  HistoryListing listing = co_await offThread(this, list);
  _requireRunUser();
  if (asked > 0 && listing.serviceTime && *listing.serviceTime < asked) {
    // The service's clock went back past this pull's start (set back by more than the step
    // back): what it stamped since then lies before the start and was not listed. The whole
    // account is listed once; the start stored below then lies before the service's time.
    qCInfo(lcSync) << "The service's clock went back by more than an hour: listing everything";
    auto listAll = [provider, session = _runSession] { return provider->listHistory(0, session); };
    listing = co_await offThread(this, listAll);
    _requireRunUser();
    since = 0;
  }
  Records& listed = listing.records;

  // One version per project, the newest (a record changed while the pages were read is listed
  // twice); the next pull starts a little before the newest time listed.
  std::int64_t next = since;
  const std::int64_t present = _presentBound();
  std::unordered_map<std::string, std::size_t> newest;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i]->lastModificationDate <= present) {
      next = std::max(next, listed[i]->lastModificationDate - kSinceOverlap);
    }
    // A record without an id is a project of its own (it is counted, never applied).
    if (listed[i]->historyId.empty()) continue;
    auto [at, added] = newest.try_emplace(listed[i]->historyId, i);
    if (!added && listed[at->second]->lastModificationDate <= listed[i]->lastModificationDate) {
      at->second = i;
    }
  }
  // A project whose newest version cannot be read costs only itself: it is left out and counted,
  // any local copy stays as it is, and the next pull starts no later than that version, so that
  // it is listed (and counted) again until it is mended or deleted. Its deletion is still taken.
  Records received;
  std::set<std::string> unreadableIds;
  std::size_t unreadableWithoutId = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto& remote = listed[i];
    if (!remote->historyId.empty() && newest.at(remote->historyId) != i) continue;
    // A deletion is applied by the record's id, whatever else of it could not be read; one
    // without an id names nothing here.
    if (!remote->unreadableReason.empty() && remote->isDeleted && remote->historyId.empty()) {
      continue;
    }
    if (!remote->unreadableReason.empty() && !remote->isDeleted) {
      if (remote->historyId.empty()) {
        ++unreadableWithoutId;
      } else {
        unreadableIds.insert(remote->historyId);
      }
      next = std::min(next, std::max<std::int64_t>(remote->lastModificationDate, 0));
      qCWarning(lcSync).noquote() << "Skipped a project that could not be read: " +
                                         QString::fromStdString(remote->unreadableReason);
      continue;
    }
    received.push_back(remote);
  }
  if (listing.serviceTime) {
    // The next pull asks from no later than the service's present as it told it (the start
    // less the step back), so that the changes a clock set back stamps from now on are listed.
    next = std::min(next, *listing.serviceTime + kServiceClockStepBack - kSinceOverlap);
  }
  _unreadableIds = std::move(unreadableIds);
  _unreadableWithoutId = unreadableWithoutId;
  _unreadableUser = _runUser;

  // The first local record of each id, kept current as records are added and removed.
  Records local = co_await _repo.getAllDriveHistories();
  std::unordered_map<std::string, std::shared_ptr<DriveHistoryEntity>> byId;
  for (auto& record : local) byId.try_emplace(record->historyId, record);

  for (auto& remote : received) {
    _requireRunUser();
    auto found = byId.find(remote->historyId);
    if (found == byId.end() && !remote->clientRecordId.empty()) {
      // This computer's own create, stored by the service though its answer never came back:
      // the local record (still under the id the create carried) is that project.
      const auto own = byId.find(remote->clientRecordId);
      if (own != byId.end() && own->second->isInBox() &&
          (own->second->syncStatus == sync_status::created ||
           (own->second->syncStatus == sync_status::deleted && !own->second->isSynced))) {
        auto adopted = own->second;
        byId.erase(own);
        co_await _adoptCreated(adopted, remote);
        if (adopted->isInBox()) byId.emplace(adopted->historyId, adopted);
        continue;
      }
    }
    if (found == byId.end()) {
      if (remote->isDeleted) continue;
      // Saved on this computer after the snapshot above (an online save while this runs): the
      // service's copy is that record, not a new one.
      if (auto saved = co_await _repo.findLiveRecord(remote->historyId)) {
        byId.emplace(remote->historyId, saved);
        continue;
      }
      emit addingPulledRecord();
      remote->isSynced = true;
      remote->syncStatus = sync_status::synced;
      remote->lastSyncedAt = remote->lastModificationDate;
      remote->ownVersions = versionMark(*remote);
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
  co_return next;
}

QCoro::Task<> DriveHistoryService::_adoptCreated(std::shared_ptr<DriveHistoryEntity> local,
                                                 std::shared_ptr<DriveHistoryEntity> remote) {
  if (remote->isDeleted) {
    // Deleted at the service since: it goes.
    local->deletedElsewhere = local->syncStatus != sync_status::deleted;
    co_await _repo.removeDriveHistory(local);
    co_return;
  }
  if (local->syncStatus == sync_status::deleted) {
    // Deleted here before the create was confirmed. Based on the version that create stored,
    // the deletion stands as for any other record: unless the project was changed elsewhere
    // since, and then that change wins over the deletion.
    local->historyId = remote->historyId;
    local->isSynced = true;
    local->isDeleted = true;
    local->lastSyncedAt = remote->dateOfCreation;
    co_await _resolveConflict(local, remote);
    if (local->isInBox() && local->syncStatus == sync_status::deleted) {
      co_await _repo.updateDriveHistory(local);
    }
    co_return;
  }
  // The local record is based on the version that create stored; any later change of the
  // service's copy was made elsewhere.
  local->historyId = remote->historyId;
  local->syncStatus = sync_status::modified;
  local->isSynced = false;
  local->lastSyncedAt = remote->dateOfCreation;
  co_await _resolveConflict(local, remote);
  // Stored under its new id either way (the rule writes only what it changed).
  if (local->isInBox()) co_await _repo.updateDriveHistory(local);
}

QCoro::Task<> DriveHistoryService::_resolveConflict(std::shared_ptr<DriveHistoryEntity> local,
                                                    std::shared_ptr<DriveHistoryEntity> remote) {
  if (remote->isDeleted) {
    // A deletion at the service wins over any local change.
    local->deletedElsewhere = local->syncStatus != sync_status::deleted;
    co_await _repo.removeDriveHistory(local);
    co_return;
  }
  // Decided by service times only (this computer's clock may be off by any amount): the
  // version a local change was based on against the versions the service has had since.
  if (local->syncStatus == sync_status::synced) {
    // The very version this record holds, listed again: nothing to take.
    if (remote->lastModificationDate == local->lastSyncedAt &&
        serviceContent(*remote) == serviceContent(*local)) {
      co_return;
    }
    co_await _updateLocalRecord(local, remote);
    co_return;
  }
  // A local change waiting to be sent stands when the service has had no other version since
  // the one it was based on, or when the listed version is the one this computer sent itself.
  // Otherwise the project was changed elsewhere after that base: the change that reached the
  // service first wins, and the local one gives way to it.
  const bool ownVersion = hasOwnMark(*local, *remote);
  // A base dated beyond the present (a version stamped by a clock far ahead) says nothing about
  // the order of later versions: only that very version is the base.
  const bool basedOnIt = local->lastSyncedAt <= _presentBound()
                             ? remote->lastModificationDate <= local->lastSyncedAt
                             : remote->lastModificationDate == local->lastSyncedAt;
  if (basedOnIt || ownVersion) {
    if (remote->lastModificationDate > local->lastSyncedAt) {
      local->lastSyncedAt = remote->lastModificationDate;
      co_await _repo.updateDriveHistory(local);
    }
    co_return;  // the push sends the local change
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
  local->lastSyncedAt = remote->lastModificationDate;
  local->ownVersions = versionMark(*remote);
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
  if (!record->isSynced && !record->ownVersions.empty()) {
    // Deleted before any create of it was confirmed, but a create was sent and may still land
    // (and bring the project back on every computer). A create of our own with the same client
    // id claims that id at the service, so that a late one stores nothing; what it names is
    // then deleted like any other record. Until then the record stays here, hidden.
    DriveHistoryProvider* provider = &_provider;
    const auto sent = std::make_shared<const DriveHistoryEntity>(detachedCopy(*record));
    auto claim = [provider, sent,
                  session = _runSession]() -> std::optional<zelq::DriveHistoryCreateResponse> {
      try {
        return provider->saveDriveDesignRecord(*sent, sent->historyId, session);
      } catch (...) {
        // A body the service can never take: no earlier create of it was stored either. Any
        // other refusal (too many requests, a timeout) may have met an earlier create that
        // landed: the deletion waits for the next synchronisation.
        if (isBodyRefusal(std::current_exception())) return std::nullopt;
        throw;
      }
    };
    const std::optional<zelq::DriveHistoryCreateResponse> answer = co_await offThread(this, claim);
    _requireRunUser();
    if (answer) {
      if (!answer->historyId || answer->historyId->empty()) {
        throw DriveHistoryAnswerWithoutId("the service accepted the record without giving its id");
      }
      const bool unchangedSinceCreate = answer->updatedDate && answer->createdDate &&
                                        *answer->updatedDate <= *answer->createdDate;
      if (answer->repeated && !unchangedSinceCreate) {
        // The earlier create landed and its project changed since (edited or deleted
        // elsewhere): settled by the conflict rule, as a listed copy would be.
        std::shared_ptr<DriveHistoryEntity> remote =
            co_await _fetchServiceCopy(record, *answer->historyId);
        // A copy that cannot be read settles nothing: the deletion waits for a later
        // synchronisation, and the other records go on.
        if (_unreadableCopy(*remote)) co_return;
        co_await _dropOtherCopies(record, *answer->historyId);
        co_await _adoptCreated(record, remote);
        _requireRunUser();
        if (!record->isInBox() || record->syncStatus != sync_status::deleted) co_return;
      } else {
        record->historyId = *answer->historyId;
        record->isSynced = true;
        co_await _repo.updateDriveHistory(record);
        _requireRunUser();
      }
    }
  }
  if (record->isSynced) {
    DriveHistoryProvider* provider = &_provider;
    const std::string id = record->historyId;
    auto remove = [provider, id, session = _runSession] {
      try {
        provider->deleteDriveDesignRecord(id, session);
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
  std::optional<std::int64_t> storedAt;
  // Marked as this computer's own and stored before it goes: when the answer is lost, the
  // version is still recognised after a restart, and a "created" record so marked is known to
  // have a create on its way that may land later.
  if ((sentStatus == sync_status::created || sentStatus == sync_status::modified) &&
      record->isInBox() && rememberSent(*record, *sent)) {
    co_await _repo.updateDriveHistory(record);
    _requireRunUser();
  }
  if (sentStatus == sync_status::created) {
    // Sent with the id the record was saved under: a repeat of a create whose answer was lost
    // is answered with the project the service stored then.
    auto create = [provider, sent, session = _runSession] {
      return provider->saveDriveDesignRecord(*sent, sent->historyId, session);
    };
    const zelq::DriveHistoryCreateResponse answer = co_await offThread(this, create);
    yielded = answer.historyId;
    storedAt = answer.updatedDate;
    if (!yielded || yielded->empty()) {
      throw DriveHistoryAnswerWithoutId("the service accepted the record without giving its id");
    }
    if (answer.repeated) {
      // The service stored nothing now: an earlier create of this project (sent before a later
      // edit, perhaps) stands there, and may have been changed or deleted since.
      _requireRunUser();
      co_await _settleRepeatedCreate(record, *yielded);
      co_return;
    }
  } else if (sentStatus == sync_status::modified) {
    auto update = [provider, sent,
                   session = _runSession]() -> std::optional<zelq::DriveHistoryUpdateResponse> {
      try {
        return provider->updateDriveDesignRecord(*sent, session);
      } catch (...) {
        if (isNotFound(std::current_exception())) return std::nullopt;
        throw;
      }
    };
    const std::optional<zelq::DriveHistoryUpdateResponse> answer = co_await offThread(this, update);
    _requireRunUser();
    if (!answer) {
      // Deleted at the service (on another computer): the deletion wins, and the local change
      // goes with the record rather than failing every synchronisation from now on.
      record->deletedElsewhere = record->syncStatus != sync_status::deleted;
      co_await _repo.removeDriveHistory(record);
      co_return;
    }
    yielded = answer->driveSolutionId;
    storedAt = answer->lastModificationDate;
  }
  _requireRunUser();
  if (storedAt) _serviceTimeSeen = std::max(_serviceTimeSeen, *storedAt);
  const bool unchanged = *record == *sent;
  if (yielded && !yielded->empty()) record->historyId = *yielded;
  if (sentStatus == sync_status::created) {
    // A repeated create is answered with a project a pull may have brought in already (the
    // first create's answer was lost while a pull ran): that copy and this record are one.
    const Records all = co_await _repo.getAllDriveHistories();
    for (auto& other : all) {
      if (other != record && other->historyId == record->historyId) {
        co_await _repo.removeDriveHistory(other);
      }
    }
    _requireRunUser();
  }
  // The version now at the service is what later local changes are based on (an answer without
  // its time leaves the older base; the sent content, known above, still marks it as ours).
  if (storedAt) record->lastSyncedAt = *storedAt;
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

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryService::_fetchServiceCopy(
    std::shared_ptr<DriveHistoryEntity> record, std::string historyId) {
  DriveHistoryProvider* provider = &_provider;
  auto fetch = [provider, historyId,
                session = _runSession]() -> std::shared_ptr<DriveHistoryEntity> {
    try {
      // Read as a listed record is: whatever is wrong inside it costs only this project.
      return listedEntity(provider->getHistoryItem(historyId, session));
    } catch (...) {
      if (isNotFound(std::current_exception())) return nullptr;
      throw;
    }
  };
  std::shared_ptr<DriveHistoryEntity> remote = co_await offThread(this, fetch);
  _requireRunUser();
  if (remote && remote->historyId != historyId) {
    // The answer names another project, or none: nothing of it may be taken for this one (its
    // id would make this project an edit of another).
    remote = std::make_shared<DriveHistoryEntity>();
    remote->historyId = historyId;
    remote->unreadableReason = "the service answered with a record of another id";
  }
  if (!remote || (remote->isDeleted && !remote->unreadableReason.empty())) {
    // Gone for good at the service, or marked deleted whatever else of it could not be read:
    // the same as a readable copy marked deleted.
    remote = std::make_shared<DriveHistoryEntity>(detachedCopy(*record));
    remote->historyId = historyId;
    remote->isDeleted = true;
  }
  co_return remote;
}

QCoro::Task<> DriveHistoryService::_dropOtherCopies(std::shared_ptr<DriveHistoryEntity> record,
                                                    std::string historyId) {
  const Records all = co_await _repo.getAllDriveHistories();
  for (auto& other : all) {
    if (other != record && other->historyId == historyId) {
      co_await _repo.removeDriveHistory(other);
    }
  }
  _requireRunUser();
}

QCoro::Task<> DriveHistoryService::_settleRepeatedCreate(std::shared_ptr<DriveHistoryEntity> record,
                                                         std::string historyId) {
  std::shared_ptr<DriveHistoryEntity> remote = co_await _fetchServiceCopy(record, historyId);
  // A copy that cannot be read costs only this record: it stays as it is (its create is sent
  // again, and settled, by a later synchronisation), and the other records go on.
  if (_unreadableCopy(*remote)) co_return;
  co_await _dropOtherCopies(record, historyId);
  if (!record->isInBox()) co_return;
  if (!remote->isDeleted && record->syncStatus == sync_status::created &&
      versionMark(*record) == versionMark(*remote)) {
    // The service holds just what this record holds: nothing to send (an edit sent for
    // nothing would be a new version, and an edit made elsewhere meanwhile would give way).
    record->historyId = remote->historyId;
    record->syncStatus = sync_status::synced;
    record->isSynced = true;
    record->lastSyncedAt = remote->lastModificationDate;
    record->ownVersions = versionMark(*remote);
    co_await _repo.updateDriveHistory(record);
    co_return;
  }
  // Settled as the pull settles a listed copy of this computer's own create; what this record
  // holds beyond that copy goes out as an edit of it, now.
  co_await _adoptCreated(record, remote);
  _requireRunUser();
  if (record->isInBox() && record->syncStatus == sync_status::modified) {
    co_await _saveRecordToServer(record);
  }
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

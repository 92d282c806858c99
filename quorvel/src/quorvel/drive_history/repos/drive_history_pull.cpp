// The pull of a synchronisation: where it starts and when it lists the whole account, and how a
// listed version settles with the local record.
#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/repos/drive_history_sync_log.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

// The next pull asks again for this many seconds before the newest service time the last pull
// saw: a change the service stamped a little earlier but had not yet listed is still seen. What
// comes twice is recognised by its id and time.
constexpr std::int64_t kSinceOverlap = 60;

// Each pull asks again from this long before the time the last one left, because a service
// clock set back (a clock correction) stamps new changes before it. What is listed again is
// recognised by its id and time and changes nothing.
constexpr std::int64_t kServiceClockStepBack = 3600;

// How far the service's clock may fall behind this computer's between two synchronisations
// (drift, the time a request takes) before it counts as set back.
constexpr std::int64_t kClockAgreement = 300;

// The longest time between two pulls of the whole account.
constexpr std::int64_t kWholePullEvery = 24 * 3600;

}  // namespace

QCoro::Task<DriveHistoryService::SyncStart> DriveHistoryService::_readLastSyncTimestamp() {
  vyrd_store::Store<std::string>* store = &_secureStore;
  auto read = [store] {
    return std::make_tuple(store->get(DriveHistoryRepo::kLastSyncTimestampKey),
                           store->get(DriveHistoryRepo::kLastSyncAccountKey),
                           store->get(DriveHistoryRepo::kLastSyncClocksKey));
  };
  const auto [stored, account, clocks] = co_await offThread(this, read);
  _requireRunUser();
  const std::int64_t since = storedSyncTimestamp(stored);
  // A time taken for another account's box (or by a version that did not say whose) says
  // nothing about this one.
  if (account != _runUser) co_return SyncStart{};
  SyncStart start{since, std::nullopt};
  if (clocks) {
    SyncClocks kept;
    std::istringstream in(*clocks);
    // Unreadable clocks count as none: the next pull lists everything once.
    if (in >> kept.service >> kept.machine >> kept.wholePull && (in >> std::ws).eof()) {
      start.clocks = kept;
    }
  }
  co_return start;
}

QCoro::Task<> DriveHistoryService::_writeLastSyncTimestamp(PullEnd end) {
  _requireRunUser();
  vyrd_store::Store<std::string>* store = &_secureStore;
  const std::string clocks = std::to_string(end.clocks.service) + " " +
                             std::to_string(end.clocks.machine) + " " +
                             std::to_string(end.clocks.wholePull);
  auto write = [store, next = end.next, clocks, user = _runUser] {
    store->add(DriveHistoryRepo::kLastSyncTimestampKey, std::to_string(next));
    store->add(DriveHistoryRepo::kLastSyncClocksKey, clocks);
    store->add(DriveHistoryRepo::kLastSyncAccountKey, user);
  };
  co_await offThread(this, write);
}

bool DriveHistoryService::_mustPullEverything(const SyncStart& start,
                                              std::optional<std::int64_t> serviceTime,
                                              std::int64_t machineNow) const {
  // The service's clock went back past the start (set back since the last pull): what it
  // stamped since then lies before the start.
  if (serviceTime && *serviceTime < start.since) return true;
  // Without the clocks of the last synchronisation nothing tells a step that lies behind us.
  if (!start.clocks) return true;
  const SyncClocks& last = *start.clocks;
  const std::int64_t serviceNow = serviceTime.value_or(machineNow);
  // The service's clock advanced less than this computer's since the last synchronisation: it
  // was set back meanwhile (while this computer was off, say), and the changes it stamped after
  // the step may lie before this pull's start although its time no longer does.
  if (serviceTime && *serviceTime - last.service < machineNow - last.machine - kClockAgreement) {
    return true;
  }
  // Whatever a clock did, no copy stays behind the service for more than a day.
  return serviceNow < last.wholePull || serviceNow - last.wholePull >= kWholePullEvery;
}

QCoro::Task<DriveHistoryService::PullEnd> DriveHistoryService::_pullRemoteChangesFromServer(
    SyncStart start) {
  std::int64_t since = start.since;
  DriveHistoryProvider* provider = &_provider;
  const std::int64_t asked = std::max<std::int64_t>(0, since - kServiceClockStepBack);
  auto list = [provider, session = _runSession, asked] {
    return provider->listHistory(asked, session);
  };
  HistoryListing listing = co_await offThread(this, list);
  _requireRunUser();
  const std::int64_t machineNow = _now();
  bool whole = asked == 0;
  if (!whole && _mustPullEverything(start, listing.serviceTime, machineNow)) {
    // The whole account is listed once; the start stored below then lies before the service's
    // time.
    qCInfo(lcDriveHistorySync)
        << "Listing every project: the service's clock went back, or the last full "
           "listing is a day old";
    auto listAll = [provider, session = _runSession] { return provider->listHistory(0, session); };
    listing = co_await offThread(this, listAll);
    _requireRunUser();
    since = 0;
    whole = true;
  }
  const std::int64_t serviceNow = listing.serviceTime.value_or(machineNow);
  PullEnd end;
  end.clocks.service = serviceNow;
  end.clocks.machine = machineNow;
  end.clocks.wholePull = whole ? serviceNow : start.clocks->wholePull;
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
      qCWarning(lcDriveHistorySync).noquote()
          << "Skipped a project that could not be read: " +
                 QString::fromStdString(remote->unreadableReason);
      continue;
    }
    received.push_back(remote);
  }
  if (listing.serviceTime) {
    // The next pull starts no later than the service's present as it told it: the changes a
    // clock set back stamps from now on are listed, and a start left beyond that time would
    // read as a clock set back on every pull until the service's clock passed it.
    next = std::min(next, *listing.serviceTime - kSinceOverlap);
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
    if (found == byId.end() && !remote->clientRecordId.empty() &&
        _repo.createInFlight(remote->clientRecordId)) {
      // A save here is waiting for this very create's answer, and settles the record with it.
      continue;
    }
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
  end.next = next;
  co_return end;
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

}  // namespace quorvel

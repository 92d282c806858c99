// The push of a synchronisation: each local change sent under the run's session, and what its
// answer settles (a repeated create, a deletion that claims a create still on its way).
#include <algorithm>

#include "quorvel/drive_history/providers/service_refusals.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/repos/drive_history_sync_log.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

// A refusal of the request's body itself (it can never be stored, so no earlier sending of the
// same body was stored either); any other refusal may pass, and says nothing of what is stored.
bool isBodyRefusal(const std::exception_ptr& error) {
  return serviceRefusalOf(error) == ServiceRefusal::body;
}

bool isNotFound(const std::exception_ptr& error) {
  return serviceRefusalOf(error) == ServiceRefusal::notFound;
}

}  // namespace

bool isRecordRefusal(const std::exception_ptr& error) {
  switch (serviceRefusalOf(error)) {
    case ServiceRefusal::body:
    case ServiceRefusal::notFound:
    case ServiceRefusal::passing:
      return true;
    case ServiceRefusal::lostSession:
      return false;
    case ServiceRefusal::none:
      break;
  }
  try {
    std::rethrow_exception(error);
  } catch (const DriveHistoryAnswerWithoutId&) {
    return true;
  } catch (...) {
    return false;
  }
}

QCoro::Task<> DriveHistoryService::_pushLocalChangesToServer() {
  Records all = co_await _repo.getAllDriveHistories();
  Records pending;
  for (auto& record : all) {
    // A new project whose save is sending its create is left to that save.
    if (record->syncStatus != sync_status::synced && !_repo.createInFlight(record->historyId)) {
      pending.push_back(record);
    }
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
    qCWarning(lcDriveHistorySync).noquote()
        << "Failed to sync record " + QString::fromStdString(record->historyId) + ": " +
               QString::fromStdString(detail::describe(error));
    // One refused record must not hold back the others; anything else (lost session, service
    // or connection down, local store) ends the push here.
    if (!isRecordRefusal(error)) std::rethrow_exception(error);
    if (!firstRefusal) firstRefusal = error;
    ++refusals;
  }
  if (firstRefusal) {
    qCWarning(lcDriveHistorySync) << refusals << "record(s) refused by the service";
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

}  // namespace quorvel

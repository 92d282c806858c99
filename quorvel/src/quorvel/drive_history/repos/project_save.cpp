#include "quorvel/drive_history/repos/project_save.h"

#include <optional>
#include <utility>
#include <vector>

#include "quorvel/drive_history/providers/record_wire_form.h"
#include "quorvel/drive_history/providers/service_refusals.h"
#include "quorvel/drive_history/repos/version_marks.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/clock.h"

namespace quorvel {

namespace {

// Ends the record's time on its way however the save ends.
struct CreateOnItsWay {
  DriveHistoryRepo& repo;
  std::string historyId;
  ~CreateOnItsWay() { repo.endCreateInFlight(historyId); }
};

// The service holds what was sent under `historyId`: the record takes that id, and is synced
// unless it was changed or deleted here meanwhile, as the synchronisation's upload settles it.
QCoro::Task<> settleAnswered(DriveHistoryRepo& repo, std::shared_ptr<DriveHistoryEntity> record,
                             std::shared_ptr<const DriveHistoryEntity> sent,
                             zelq::DriveHistoryCreateResponse answer) {
  const bool unchanged = *record == *sent;
  record->historyId = *answer.historyId;
  if (const auto storedAt = answer.updatedDate ? answer.updatedDate : answer.createdDate) {
    record->lastSyncedAt = *storedAt;
  }
  if (record->isInBox() && unchanged) {
    record->syncStatus = "synced";
    record->isSynced = true;
    record->ownVersions = versionMark(*sent);
  } else if (!record->isInBox() || record->syncStatus == "deleted") {
    // Deleted while it was on its way: the deletion has to reach the service.
    record->syncStatus = "deleted";
    record->isDeleted = true;
    record->isSynced = true;
  } else {
    // Edited while it was on its way: the newer values go out as an edit.
    record->syncStatus = "modified";
    record->isSynced = false;
  }
  co_await repo.updateDriveHistory(record);
  // A synchronisation that listed the project before this answer came may have brought in the
  // service's copy: this record is that project.
  const std::vector<std::shared_ptr<DriveHistoryEntity>> all = co_await repo.getAllDriveHistories();
  for (const auto& other : all) {
    if (other != record && other->historyId == record->historyId) {
      co_await repo.removeDriveHistory(other);
    }
  }
}

template <typename T>
struct Tried {
  std::optional<T> value;
  std::exception_ptr error;
};

}  // namespace

NewProject newProjectOfDesign(const std::string& name, const std::string& description,
                              const DriveHistoryEntity& design) {
  NewProject project;
  project.request = saveRequestOf(name, description, design);
  project.record = unsyncedRecordOf(project.request);
  return project;
}

NewProject newProjectCopyOf(const DriveHistoryEntity& source, const std::string& name,
                            const std::string& description) {
  NewProject project;
  project.request = copyRequestOf(source, name, description);
  // Shares the source's sub-records and belt list, as a clone does; a copy of its own box.
  project.record = DriveHistoryRepo::cloneObject(source);
  project.record->name = name;
  project.record->description = description;
  project.record->dateOfCreation = unixSecondsNow();
  project.record->lastModificationDate = project.record->dateOfCreation;
  project.record->isDeleted = false;
  return project;
}

std::shared_ptr<DriveHistoryEntity> updatedProjectOf(const DriveHistoryEntity& record,
                                                     const std::string& name,
                                                     const std::string& description,
                                                     const DriveHistoryEntity& design) {
  auto updated = unsyncedRecordOf(saveRequestOf(name, description, design));
  updated->historyId = record.historyId;
  updated->dateOfCreation = record.dateOfCreation;
  updated->isSynced = record.isSynced;
  updated->syncStatus = record.syncStatus;
  updated->lastSyncedAt = record.lastSyncedAt;
  return updated;
}

QCoro::Task<SaveOutcome> saveNewProject(DriveHistoryRepo& repo,
                                        std::shared_ptr<ProjectCreateSender> sender,
                                        NewProject project) {
  SaveOutcome out;
  const std::string user = repo.userId();
  const std::uint64_t generation = repo.boxGeneration();
  const auto sameBox = [&] { return repo.userId() == user && repo.boxGeneration() == generation; };
  try {
    // A request the SDK would refuse is not stored either.
    (void)project.request.toJson();
  } catch (...) {
    out.error = std::current_exception();
    co_return out;
  }

  auto readSession = [sender]() -> Tried<ProjectCreateSender::Session> {
    try {
      return {sender->sessionNow(), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  };
  const Tried<ProjectCreateSender::Session> session = co_await offThread(readSession);
  if (session.error) {
    out.error = session.error;
    co_return out;
  }

  std::shared_ptr<DriveHistoryEntity> record = project.record;
  try {
    co_await repo.storeNewProject(record, user, generation);
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    out.error = std::current_exception();
    co_return out;
  }
  const CreateOnItsWay onItsWay{repo, record->historyId};
  if (!sameBox()) {
    out.kind = SaveOutcome::Kind::accountChanged;
    co_return out;
  }

  project.request.clientRecordId = record->historyId;
  const auto sent = std::make_shared<const DriveHistoryEntity>(detachedCopy(*record));
  auto create = [sender, request = std::move(project.request),
                 bound = *session.value]() -> Tried<zelq::DriveHistoryCreateResponse> {
    try {
      return {sender->create(request, bound), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  };
  const Tried<zelq::DriveHistoryCreateResponse> answer = co_await offThread(create);
  const bool answered =
      answer.value && answer.value->historyId && !answer.value->historyId->empty();
  if (!sameBox()) {
    // Nothing of it is written into the box open now; the record in its own account's box is
    // settled by that account's next synchronisation.
    out.kind = SaveOutcome::Kind::accountChanged;
    out.serviceHasIt = answered;
    co_return out;
  }
  out.record = record;
  if (answer.error) {
    out.error = answer.error;
    const ServiceRefusal refusal = serviceRefusalOf(answer.error);
    if (refusal == ServiceRefusal::lostSession) {
      // The service never judged the project: it stays with the account that saved it, as
      // "created", and goes out with that account's first synchronisation after it signs in.
      out.kind = SaveOutcome::Kind::lostSession;
      co_return out;
    }
    if (refusal == ServiceRefusal::body) {
      // The service stored nothing, and never will from this request. Only the version it
      // refused goes: an edit made here while it was on its way stays, and is sent on its own.
      out.kind = SaveOutcome::Kind::notSaved;
      std::shared_ptr<DriveHistoryEntity> live;
      try {
        live = co_await repo.findLiveRecord(record->historyId);
      } catch (const ContextDestroyed&) {
        throw;
      } catch (...) {
        live = record;
      }
      if (live && live->syncStatus == "created" && !(*live == *sent)) {
        out.record = live;
        out.newerEditKept = true;
        co_return out;
      }
      out.record.reset();
      try {
        co_await repo.removeDriveHistory(live ? live : record);
      } catch (const ContextDestroyed&) {
        throw;
      } catch (...) {
        // Left "created": the next synchronisation's upload is refused alike and says so.
      }
      co_return out;
    }
    out.kind = SaveOutcome::Kind::thisComputerOnly;
    co_return out;
  }
  if (!answered) {
    out.kind = SaveOutcome::Kind::thisComputerOnly;
    co_return out;
  }
  out.kind = SaveOutcome::Kind::online;
  try {
    co_await settleAnswered(repo, record, sent, *answer.value);
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    // Stored here as "created" under its id and at the service: the next synchronisation
    // repeats the create, is answered with this project and settles the record.
    out.error = std::current_exception();
  }
  co_return out;
}

}  // namespace quorvel

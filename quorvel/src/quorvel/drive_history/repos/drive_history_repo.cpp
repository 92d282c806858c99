#include "quorvel/drive_history/repos/drive_history_repo.h"

#include <QByteArray>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>

#include "quorvel/drive_history/repos/history_time.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

using StoreErrorKind = DriveHistoryStoreError::Kind;

// A disk fault in the user's words: what is wrong, which file when one is to blame, what the user
// can do, and that the projects wait unchanged. Neither the box's name nor the database engine's
// words reach the user.
std::string diskFaultText(object_store::StoreError::IoCause cause, const std::string& file) {
  using Cause = object_store::StoreError::IoCause;
  const char* unchanged = " Nothing in them was changed; ";
  switch (cause) {
    case Cause::noRoom:
      return std::string(
                 "There is no room left in Documents, so your saved projects cannot be "
                 "opened or changed now.") +
             unchanged + "once there is room again they are shown as before.";
    case Cause::readOnly:
      return std::string(
                 "Documents cannot be written, so your saved projects cannot be opened "
                 "or changed now.") +
             unchanged + "once Documents can be written again they are shown as before.";
    case Cause::busy:
      return std::string(
                 "Another program holds the file of your saved projects, so they "
                 "cannot be opened or changed now.") +
             unchanged + "once that program lets it go they are shown as before.";
    case Cause::link:
      return "The file \"" + file +
             "\" in Documents is a link to another file, and a link is never opened in place of "
             "the file of your saved projects, so they cannot be opened or changed now." +
             unchanged + "replace the link by the file it points to and they are shown as before.";
    case Cause::othersFile:
      return "The file \"" + file +
             "\" in Documents belongs to another user of this computer (as after running the "
             "application as administrator), so your saved projects cannot be opened or changed "
             "now." +
             unchanged +
             "once the file is yours again (an administrator can give it back to you) they are "
             "shown as before.";
    case Cause::other:
      break;
  }
  return std::string("The file of your saved projects in Documents cannot be opened now.") +
         unchanged + "once it can be opened they are shown as before.";
}

DriveHistoryStoreError::DiskFault diskFaultOf(object_store::StoreError::IoCause cause) {
  using Cause = object_store::StoreError::IoCause;
  using Fault = DriveHistoryStoreError::DiskFault;
  if (cause == Cause::noRoom) return Fault::noRoom;
  if (cause == Cause::readOnly) return Fault::readOnly;
  if (cause == Cause::busy) return Fault::busy;
  return Fault::none;
}

DriveHistoryStoreError translate(const object_store::StoreError& e) {
  switch (e.kind()) {
    case object_store::StoreError::Kind::undecryptable:
      return DriveHistoryStoreError(
          StoreErrorKind::undecryptable,
          "Your saved projects cannot be opened with your account's key. They are kept "
          "unchanged.");
    case object_store::StoreError::Kind::damaged:
      return DriveHistoryStoreError(
          StoreErrorKind::damaged,
          "The file of your saved projects is damaged and cannot be read. It is "
          "kept unchanged.");
    case object_store::StoreError::Kind::io:
      return DriveHistoryStoreError(StoreErrorKind::storage, diskFaultText(e.ioCause(), e.file()),
                                    diskFaultOf(e.ioCause()));
    case object_store::StoreError::Kind::beyondBounds:
      return DriveHistoryStoreError(
          StoreErrorKind::storage,
          "The file of your saved projects is too badly damaged to be read within the time and "
          "memory a recovery may take, so nothing was recovered and the file is kept unchanged. "
          "To start again with the projects of the drive-history service, move the file \"" +
              e.file() + "\" out of Documents (keep it if projects saved only here matter).");
    default:
      return DriveHistoryStoreError(StoreErrorKind::storage,
                                    "Your saved projects cannot be used just now. Nothing in them "
                                    "was changed; try again.");
  }
}

// Store work for offThread: the store's failures leave the worker as the repository's own. It
// is awaited without a context: a write once started lands and its coroutine ends, whoever
// waited for it.
template <typename F>
auto storeWork(F work) {
  return [work = std::move(work)]() mutable {
    try {
      return work();
    } catch (const object_store::StoreError& e) {
      throw translate(e);
    }
  };
}

object_store::EncodedRecord<DriveHistoryEntity> encodeOrThrow(
    const object_store::Box<DriveHistoryEntity>& box, std::shared_ptr<DriveHistoryEntity> record) {
  try {
    return box.encode(std::move(record));
  } catch (const object_store::StoreError& e) {
    throw translate(e);
  }
}

}  // namespace

DriveHistoryRepo::DriveHistoryRepo(std::string userId, std::string uniqueKey,
                                   object_store::Database& database,
                                   vyrd_store::Store<std::string>& secureStore)
    : database_(database),
      secureStore_(secureStore),
      userId_(std::move(userId)),
      uniqueKey_(std::move(uniqueKey)) {}

void DriveHistoryRepo::initializeRepo(const std::string& userId, const std::string& uniqueKey) {
  if (userId == userId_) return;
  // Closed at once rather than in the background, so that a quick switch back to the same user
  // never receives a box that is about to close.
  if (box_) box_->close();
  box_.reset();
  ++boxGeneration_;
  userId_ = userId;
  uniqueKey_ = uniqueKey;
}

void DriveHistoryRepo::closeRepo() {
  if (box_) box_->close();
  box_.reset();
  ++boxGeneration_;
  userId_.clear();
  uniqueKey_.clear();
}

std::vector<std::uint8_t> DriveHistoryRepo::_getEncryptionKey(const std::string& uniqueKey) {
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromStdString(uniqueKey),
      QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != 32) {
    throw DriveHistoryStoreError(
        StoreErrorKind::invalidKey,
        "The key of your saved projects is not valid, so they cannot be opened. Nothing was "
        "changed.");
  }
  return std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end());
}

QCoro::Task<std::shared_ptr<DriveHistoryRepo::HistoryBox>> DriveHistoryRepo::openDriveHistoryBox(
    std::string userId, std::string uniqueKey) {
  auto key = _getEncryptionKey(uniqueKey);
  const std::string name = kBoxPrefix + userId;
  object_store::Database* database = &database_;
  vyrd_store::Store<std::string>* store = &secureStore_;
  // Futures are made in a statement of their own: temporaries inside a co_await expression are
  // not handled reliably by the compiler.
  auto open = storeWork([database, store, name, key] {
    std::error_code error;
    const bool made = !database->isBoxOpen(name) &&
                      !std::filesystem::exists(database->boxPath(name), error) && !error;
    auto box = database->openBox<DriveHistoryEntity>(name, key);
    if (made) {
      // A new box (the old one lost, or never made on this computer) holds none of the
      // account's projects, whatever the last synchronisation was: the next one pulls all.
      try {
        store->del(kLastSyncTimestampKey);
      } catch (...) {
        // The repository remembers it for this run as well.
      }
    }
    return std::make_pair(box, made);
  });
  auto [box, made] = co_await offThread(open);
  if (made) newBoxUser_ = userId;
  co_return box;
}

QCoro::Task<std::size_t> DriveHistoryRepo::recoverDamagedBox() {
  if (userId_.empty()) {
    throw DriveHistoryStoreError(StoreErrorKind::storage,
                                 "No account is signed in, so no saved projects are open.");
  }
  co_await _closeTable();
  const std::string userId = userId_;
  auto key = _getEncryptionKey(uniqueKey_);
  const std::string name = kBoxPrefix + userId;
  object_store::Database* database = &database_;
  vyrd_store::Store<std::string>* store = &secureStore_;
  auto recover = storeWork([database, store, name, key] {
    // The projects not carried over are still at the service: the next synchronisation pulls
    // them all, whatever the last one was. Forgotten first: a recovery cut short is finished by
    // the next open, which cannot tell that it began here.
    try {
      store->del(kLastSyncTimestampKey);
    } catch (...) {
      // The repository remembers it for this run as well.
    }
    try {
      const auto recovery = database->recoverBox(name, key);
      return recovery ? recovery->carried : std::size_t{0};
    } catch (const std::bad_alloc&) {
      throw DriveHistoryStoreError(
          StoreErrorKind::storage,
          "There was not enough memory to recover your saved projects; the damaged file is kept "
          "as it was. Close other programs and press Recover again.");
    } catch (const object_store::StoreError&) {
      throw;
    } catch (const std::exception&) {
      throw DriveHistoryStoreError(StoreErrorKind::storage,
                                   "Your saved projects could not be recovered; the damaged file "
                                   "is kept as it was. Press Recover to try again.");
    }
  });
  const std::size_t carried = co_await offThread(recover);
  if (userId == userId_) newBoxUser_ = userId;
  co_return carried;
}

QCoro::Task<std::shared_ptr<DriveHistoryRepo::HistoryBox>> DriveHistoryRepo::_getTable() {
  // An explicit copy: the compiler may move from a member named in co_return.
  if (box_ && box_->isOpen()) co_return std::shared_ptr<HistoryBox>(box_);
  if (userId_.empty()) {
    throw DriveHistoryStoreError(StoreErrorKind::storage,
                                 "No account is signed in, so no saved projects are open.");
  }
  const std::string userId = userId_;
  auto box = co_await openDriveHistoryBox(userId, uniqueKey_);
  // A switch to another user during the open leaves that user's box to the next access.
  if (userId == userId_) box_ = box;
  co_return box;
}

QCoro::Task<> DriveHistoryRepo::_closeTable() {
  ++boxGeneration_;
  if (box_ && box_->isOpen()) {
    auto box = box_;
    auto close = storeWork([box] { box->close(); });
    co_await offThread(close);
  }
  box_.reset();
}

QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>>
DriveHistoryRepo::getAllDriveHistories() {
  auto box = co_await _getTable();
  co_return box->values();
}

QCoro::Task<std::size_t> DriveHistoryRepo::unreadableRecordCount() {
  auto box = co_await _getTable();
  co_return box->unreadableCount();
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryRepo::getDriveHistory(
    std::string historyId) {
  auto box = co_await _getTable();
  co_return box->get(object_store::Key(std::move(historyId)));
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryRepo::findLiveRecord(
    std::string historyId) {
  auto box = co_await _getTable();
  if (auto byKey = box->get(object_store::Key(historyId))) co_return byKey;
  for (auto& record : box->values()) {
    if (record->historyId == historyId) co_return record;
  }
  co_return std::shared_ptr<DriveHistoryEntity>();
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryRepo::dropPulledCopies(
    std::string historyId) {
  auto box = co_await _getTable();
  co_return co_await dropPulledCopiesFrom(box, writeOrder_, std::move(historyId));
}

QCoro::Task<std::shared_ptr<DriveHistoryEntity>> DriveHistoryRepo::dropPulledCopiesFrom(
    std::shared_ptr<HistoryBox> box, std::shared_ptr<WriteOrder> order, std::string historyId) {
  auto kept = box->get(object_store::Key(historyId));
  if (!kept) co_return kept;
  std::vector<std::shared_ptr<DriveHistoryEntity>> copies;
  for (auto& record : box->values()) {
    if (record != kept && record->historyId == historyId) copies.push_back(record);
  }
  for (auto& copy : copies) co_await removeFrom(box, order, copy);
  co_return kept;
}

// The record's bytes are taken on the calling thread, which owns the live objects and may change
// them while the worker writes; the worker only writes those bytes.
QCoro::Task<> DriveHistoryRepo::putInOrder(std::shared_ptr<HistoryBox> box, object_store::Key key,
                                           std::shared_ptr<DriveHistoryEntity> record) {
  auto encoded = encodeOrThrow(*box, std::move(record));
  auto order = writeOrder_;
  const std::uint64_t ticket = ++order->next;
  auto put = storeWork([box, key, order, ticket, encoded = std::move(encoded)]() mutable {
    order->land(box.get(), key, ticket, [&] { box->put(key, std::move(encoded)); });
  });
  co_await offThread(put);
}

QCoro::Task<> DriveHistoryRepo::saveDriveHistory(std::shared_ptr<DriveHistoryEntity> record) {
  auto box = co_await _getTable();
  const object_store::Key key(record->historyId);
  co_await putInOrder(box, key, std::move(record));
}

QCoro::Task<> DriveHistoryRepo::addDriveHistory(std::shared_ptr<DriveHistoryEntity> record) {
  auto box = co_await _getTable();
  auto encoded = encodeOrThrow(*box, record);
  auto add =
      storeWork([box, encoded = std::move(encoded)]() mutable { box->add(std::move(encoded)); });
  co_await offThread(add);
}

QCoro::Task<> DriveHistoryRepo::updateDriveHistory(std::shared_ptr<DriveHistoryEntity> record) {
  auto box = co_await _getTable();
  // Only a record of this very box is written in place; one of a closed or other box would land
  // under a key that means something else here.
  const auto held = record->box();
  const auto heldKey = record->key();
  const object_store::Key key =
      held.get() == box.get() && heldKey ? *heldKey : object_store::Key(record->historyId);
  co_await putInOrder(box, key, std::move(record));
}

QCoro::Task<> DriveHistoryRepo::removeDriveHistory(std::shared_ptr<DriveHistoryEntity> record) {
  auto box = co_await _getTable();
  co_await removeFrom(box, writeOrder_, std::move(record));
}

QCoro::Task<> DriveHistoryRepo::removeFrom(std::shared_ptr<HistoryBox> box,
                                           std::shared_ptr<WriteOrder> order,
                                           std::shared_ptr<DriveHistoryEntity> record) {
  const std::uint64_t ticket = ++order->next;
  auto remove = storeWork([box, record, order, ticket] {
    const auto held = record->box();
    const auto key = record->key();
    if (held.get() != box.get() || !key) return;
    order->land(box.get(), *key, ticket, [&] { box->remove(*key); });
  });
  co_await offThread(remove);
}

std::shared_ptr<DriveHistoryEntity> DriveHistoryRepo::cloneObject(
    const DriveHistoryEntity& record) {
  // The copy shares the pointers to the sub-records and the belt list; StoredObject's copy
  // belongs to no box.
  return std::make_shared<DriveHistoryEntity>(record);
}

QCoro::Task<> DriveHistoryRepo::saveNewRecord(
    std::optional<zelq::DriveHistoryCreateResponse> createResponse,
    std::shared_ptr<DriveHistoryEntity> record, SaveNewRecordOptions options) {
  // An answer without an id is no answer: storing it under "" would let the next such save
  // overwrite it, and it would never reach the service.
  const bool answered =
      createResponse && createResponse->historyId && !createResponse->historyId->empty();

  // Everything that can fail is read before the record is touched.
  std::int64_t lastSyncTimestamp = 0;
  if (!answered) {
    vyrd_store::Store<std::string>* store = &secureStore_;
    auto read = storeWork([store] { return store->get(kLastSyncTimestampKey); });
    const std::optional<std::string> stored = co_await offThread(read);
    lastSyncTimestamp = storedSyncTimestamp(stored);
  }
  auto box = co_await _getTable();

  if (options.shouldCloneObject) {
    record = cloneObject(*record);
    record->name = options.title;
    record->description = options.description;
    record->dateOfCreation = historyNowSeconds();
    record->lastModificationDate = record->dateOfCreation;
  }
  if (answered && createResponse->repeated) {
    // An earlier create with the same id stored the project and this one stored nothing: what
    // this record holds beyond the version that create stored (a new name, say) goes out with
    // the next synchronisation as an edit of it, unless the project was changed or deleted
    // elsewhere since.
    record->historyId = *createResponse->historyId;
    record->syncStatus = "modified";
    record->isSynced = false;
    record->lastSyncedAt = createResponse->createdDate.value_or(
        createResponse->updatedDate.value_or(record->lastModificationDate));
  } else if (answered) {
    record->historyId = *createResponse->historyId;
    record->syncStatus = "synced";
    record->isSynced = true;
    // The service's time of the stored version, when the answer gives it.
    record->lastSyncedAt = createResponse->updatedDate.value_or(record->lastModificationDate);
  } else {
    // A record saved without the service is new to it, a copy of a synced record included, so
    // that the next synchronisation uploads it. A key held by a record that cannot be read is
    // never taken.
    const auto unreadable = box->unreadableKeys();
    const auto taken = [&](const object_store::Key& key) {
      return box->containsKey(key) || createInFlight(key.textValue()) ||
             std::find(unreadable.begin(), unreadable.end(), key) != unreadable.end();
    };
    std::int64_t micros = historyNowMicroseconds();
    while (taken(object_store::Key(std::to_string(micros)))) ++micros;
    record->historyId = std::to_string(micros);
    record->syncStatus = "created";
    record->isSynced = false;
    record->lastSyncedAt = lastSyncTimestamp;
  }
  auto order = writeOrder_;
  co_await saveDriveHistory(record);
  // A synchronisation running meanwhile may have pulled the service's copy of this very record
  // (before this write or while it was under way): this save supersedes it rather than standing
  // beside it. Dropped only once the save is stored, so a failed write loses neither.
  if (answered) co_await dropPulledCopiesFrom(box, order, record->historyId);
}

QCoro::Task<> DriveHistoryRepo::storeNewProject(std::shared_ptr<DriveHistoryEntity> record,
                                                std::string userId, std::uint64_t generation) {
  const auto stillTheSavingUser = [&] {
    if (userId.empty() || userId != userId_ || generation != boxGeneration_) {
      throw DriveHistoryStoreError(StoreErrorKind::storage,
                                   "its account was signed out before it could be stored on this "
                                   "computer");
    }
  };
  stillTheSavingUser();
  vyrd_store::Store<std::string>* store = &secureStore_;
  auto read = storeWork([store] { return store->get(kLastSyncTimestampKey); });
  const std::optional<std::string> stored = co_await offThread(read);
  const std::int64_t lastSyncTimestamp = storedSyncTimestamp(stored);
  stillTheSavingUser();
  auto box = co_await _getTable();
  stillTheSavingUser();
  // A key held by a record that cannot be read is never taken.
  const auto unreadable = box->unreadableKeys();
  std::int64_t micros = historyNowMicroseconds();
  const auto taken = [&](std::int64_t at) {
    const object_store::Key key(std::to_string(at));
    return box->containsKey(key) || createInFlight(key.textValue()) ||
           std::find(unreadable.begin(), unreadable.end(), key) != unreadable.end();
  };
  while (taken(micros)) ++micros;
  record->historyId = std::to_string(micros);
  record->syncStatus = "created";
  record->isSynced = false;
  record->isDeleted = false;
  record->lastSyncedAt = lastSyncTimestamp;
  // Its create goes out next and may land whatever becomes of its answer: a deletion of the
  // record has to reach the service.
  record->ownVersions = kCreateSentMark;
  const std::string id = record->historyId;
  createsInFlight_.insert(id);
  try {
    co_await putInOrder(box, object_store::Key(id), record);
  } catch (...) {
    createsInFlight_.erase(id);
    throw;
  }
  tellSaveChanged();
}

}  // namespace quorvel

// The current user's encrypted box of saved projects: opened on first use after the repository
// is switched to a user, read from memory, written through at once. Store work runs on a worker
// thread; failures reach the caller as DriveHistoryStoreError, and nothing is ever wiped.
#pragma once

#include <QCoro/QCoroTask>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "object_store/box.h"
#include "object_store/database.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/repos/history_store_error.h"
#include "vyrd_store/store/store.h"
#include "zelq/drive_history/models/drive_history_create_response.h"

namespace quorvel {

// The own-version mark of a record whose create went out before it was first stored.
inline constexpr const char* kCreateSentMark = "sent";

struct SaveNewRecordOptions {
  std::string title = "";
  std::string description = "";
  bool shouldCloneObject = false;
};

class DriveHistoryRepo {
 public:
  using HistoryBox = object_store::Box<DriveHistoryEntity>;
  static constexpr const char* kBoxPrefix = "drive_history_";
  static constexpr const char* kLastSyncTimestampKey = "last_sync_timestamp";
  static constexpr const char* kLastSyncAccountKey = "last_sync_account";
  // "<service time> <this computer's time> <service time of the last pull of everything>", as
  // the last synchronisation of that account left them.
  static constexpr const char* kLastSyncClocksKey = "last_sync_clocks";

  // secureStore: the "qvel_collection" store; it is read on a worker thread.
  DriveHistoryRepo(std::string userId, std::string uniqueKey, object_store::Database& database,
                   vyrd_store::Store<std::string>& secureStore);

  const std::string& userId() const { return userId_; }
  // Changes whenever the box held is let go (a switch of user, a sign-out, a recovery), also when
  // the same user's box is opened again afterwards: records read before belong to no box then.
  std::uint64_t boxGeneration() const { return boxGeneration_; }
  const std::string& uniqueKey() const { return uniqueKey_; }
  std::shared_ptr<HistoryBox> box() const { return box_; }

  // The same user id does nothing (a new key for the same user is not taken). Another user
  // closes the held box and makes the next access open that user's box.
  void initializeRepo(const std::string& userId, const std::string& uniqueKey);
  // Sign-out: closes the held box and forgets the user, so that nothing reaches that user's box
  // until the next initializeRepo (every access fails with DriveHistoryStoreError till then).
  void closeRepo();
  // The box "drive_history_" + userId with the key made of uniqueKey; a box the store already
  // has open is returned as it is.
  QCoro::Task<std::shared_ptr<HistoryBox>> openDriveHistoryBox(std::string userId,
                                                               std::string uniqueKey);
  // The URL-safe Base64 decoding of the key text; invalidKey unless it is exactly 32 bytes.
  static std::vector<std::uint8_t> _getEncryptionKey(const std::string& uniqueKey);
  // The held box, opened when none is held or the held one was closed.
  QCoro::Task<std::shared_ptr<HistoryBox>> _getTable();
  // The current user's box was made new by this repository (there was no box file) and no
  // synchronisation has completed into it since: it must be filled from the start.
  bool boxIsNew() const { return !userId_.empty() && newBoxUser_ == userId_; }
  void markBoxFilled() { newBoxUser_.clear(); }
  QCoro::Task<> _closeTable();
  // Recovers the current user's damaged box (see object_store::Database::recoverBox): the
  // damaged file is kept beside it, the records still readable are carried into a new box,
  // and the next synchronisation pulls every project, so the rest comes back from the service.
  // The count of carried records; 0 when there was no box file. Throws DriveHistoryStoreError.
  QCoro::Task<std::size_t> recoverDamagedBox();

  // Every record, deleted ones included, in the store's key order.
  QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>> getAllDriveHistories();
  // How many records of the box could not be read (failed their integrity check); they are kept
  // in the file untouched and are in no list.
  QCoro::Task<std::size_t> unreadableRecordCount();
  // The record stored under that key, or null.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getDriveHistory(std::string historyId);
  // The box's own object for the project with that id: the one stored under it as key, else
  // the first whose historyId it is (records that came from the service sit under automatic
  // keys); null when the box holds none.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> findLiveRecord(std::string historyId);
  // Of the project's live records, the one stored under its id as key (what an online save
  // writes) is kept and every other one (a copy a synchronisation pulled while the save ran)
  // removed. Returns the kept record; null, with nothing removed, when none sits under the id.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> dropPulledCopies(std::string historyId);
  // Stores the record under its historyId, replacing what was there.
  QCoro::Task<> saveDriveHistory(std::shared_ptr<DriveHistoryEntity> record);
  // Stores the record under a new automatic integer key (records that came from the service).
  QCoro::Task<> addDriveHistory(std::shared_ptr<DriveHistoryEntity> record);
  // Writes a record of the box back under the key it is held by, whatever its historyId now
  // says; a record of no box is stored under its historyId.
  QCoro::Task<> updateDriveHistory(std::shared_ptr<DriveHistoryEntity> record);
  // Removes the record from the box it is held by (nothing when it belongs to none).
  QCoro::Task<> removeDriveHistory(std::shared_ptr<DriveHistoryEntity> record);
  // Same field values, sub-records and belt list shared with the source; belongs to no box.
  static std::shared_ptr<DriveHistoryEntity> cloneObject(const DriveHistoryEntity& record);
  // Stores a newly saved project. A create answer with an id makes it a synced record under
  // that id; without one (no answer, or an answer without an id) it is a new unsynced record
  // ("created") under the save time in microseconds.
  QCoro::Task<> saveNewRecord(std::optional<zelq::DriveHistoryCreateResponse> createResponse,
                              std::shared_ptr<DriveHistoryEntity> record,
                              SaveNewRecordOptions options = {});
  // The first step of a new project's save: the record stored as an unsynchronised one
  // ("created") in the box of `userId` under a new id made of the time (never a key the box
  // holds), which its create request then carries. Stores nothing and throws
  // DriveHistoryStoreError when the repository no longer holds that user's box of `generation`
  // (a sign-out or another sign-in since the save began). From before the write until
  // endCreateInFlight the record's create counts as on its way, and synchronisations leave the
  // record to the save.
  QCoro::Task<> storeNewProject(std::shared_ptr<DriveHistoryEntity> record, std::string userId,
                                std::uint64_t generation);
  bool createInFlight(const std::string& historyId) const {
    return createsInFlight_.count(historyId) > 0;
  }
  void endCreateInFlight(const std::string& historyId) {
    createsInFlight_.erase(historyId);
    tellSaveChanged();
  }
  // Called (UI thread) whenever a new project's save changed what the box holds for it: once its
  // record is stored, and once its save has ended (confirmed, refused, or left for the next
  // synchronisation), so that the lists follow what is stored. One listener, the last set; it
  // may outlive whoever set it, and checks for that itself.
  void setOnSaveChanged(std::function<void()> onChanged) { onSaveChanged_ = std::move(onChanged); }

 private:
  object_store::Database& database_;
  vyrd_store::Store<std::string>& secureStore_;
  std::string userId_;
  std::string uniqueKey_;
  std::shared_ptr<HistoryBox> box_;
  std::uint64_t boxGeneration_ = 0;
  std::string newBoxUser_;
  // Ids of new projects whose save is sending their create (UI thread only).
  std::set<std::string> createsInFlight_;
  std::function<void()> onSaveChanged_;
  void tellSaveChanged() {
    if (onSaveChanged_) onSaveChanged_();
  }
  // Writes of one record land in the order they were asked for: each takes a ticket on the
  // calling thread, and a write that finds a later one of the same record of the same box already
  // done is dropped, so an older state never overwrites a newer one.
  struct WriteOrder {
    std::mutex mutex;
    std::atomic<std::uint64_t> next{0};
    std::map<std::pair<const void*, object_store::Key>, std::uint64_t> done;

    // Runs write (on the worker) unless a later ticket of that record already landed.
    template <typename F>
    void land(const void* box, const object_store::Key& key, std::uint64_t ticket, F write) {
      std::lock_guard lock(mutex);
      std::uint64_t& last = done[{box, key}];
      if (last > ticket) return;
      write();
      last = ticket;
    }
  };
  std::shared_ptr<WriteOrder> writeOrder_ = std::make_shared<WriteOrder>();

  // Writes the bytes taken now under the key, in the order of the calls.
  QCoro::Task<> putInOrder(std::shared_ptr<HistoryBox> box, object_store::Key key,
                           std::shared_ptr<DriveHistoryEntity> record);
  // removeDriveHistory and dropPulledCopies on a given box. They use nothing of the repository,
  // so that a save may finish with them after its record is stored even when whoever waited
  // for that record has let the repository go.
  static QCoro::Task<> removeFrom(std::shared_ptr<HistoryBox> box,
                                  std::shared_ptr<WriteOrder> order,
                                  std::shared_ptr<DriveHistoryEntity> record);
  static QCoro::Task<std::shared_ptr<DriveHistoryEntity>> dropPulledCopiesFrom(
      std::shared_ptr<HistoryBox> box, std::shared_ptr<WriteOrder> order, std::string historyId);
};

}  // namespace quorvel

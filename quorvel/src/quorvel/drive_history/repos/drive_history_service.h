// Between the user's local box of saved projects and the drive-history service: the record
// lists, one record (box first, then the service), and the two-way synchronisation (pull the
// service's changes since the last one, settle conflicts, push the local changes, remember the
// time).
//
// Synchronisations run one at a time: a request while one runs joins a single follow-up run,
// so no record is added twice locally or created twice at the service. An edit made while its
// record is on its way is sent by that follow-up run: the push marks a record synced only when
// it is still what was sent, and a listed copy that is only what this computer sent or took
// before never overwrites a newer local edit.
//
// A run belongs to the account signed in when it starts: each of its requests goes out under
// that account's session or not at all, and nothing it receives is written once another account
// is signed in.
#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/repos/history_time.h"
#include "quorvel/drive_history/repos/version_marks.h"
#include "vyrd_store/store/store.h"

namespace quorvel {

namespace sync_status {
inline constexpr const char* created = "created";
inline constexpr const char* modified = "modified";
inline constexpr const char* synced = "synced";
inline constexpr const char* deleted = "deleted";
}  // namespace sync_status

// A create answer without an id: the record cannot be told apart at the service, so it stays
// "created" and the push reports it.
class DriveHistoryAnswerWithoutId : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure the service gave for one record on purpose: a 4xx answer other than 401, or a
// request that fails its own check before it is sent. The push goes on with the other records
// and reports the first such failure at its end.
bool isRecordRefusal(const std::exception_ptr& error);

class DriveHistoryService : public QObject {
  Q_OBJECT

 public:
  // `secureStore` holds "last_sync_timestamp"; its blocking door is used off the UI thread.
  DriveHistoryService(DriveHistoryRepo& driveHistoryRepo,
                      DriveHistoryProvider& driveHistoryProvider,
                      vyrd_store::Store<std::string>& secureStorageProvider,
                      QObject* parent = nullptr);

  DriveHistoryRepo& driveHistoryRepo() const { return _repo; }

  void initialize(const std::string& userId, const std::string& uniqueKey);
  // Every record whose status is not "synced", in the box's order.
  QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>> loadUnSyncedRecords();
  // Every record whose status is not "deleted", in the box's order.
  QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>> loadNonDeletedRecords();
  // Pull, push, then store the time taken before the pull. Any failure reaches the caller and
  // leaves the stored time. Called while a synchronisation runs, it waits for one more run
  // after it and answers that run's outcome.
  QCoro::Task<bool> syncWithServer();
  bool isSyncRunning() const { return _running; }
  // The clock of sync times (whole seconds since the epoch); the wall clock unless replaced.
  void setClock(std::function<std::int64_t()> clock) { _now = std::move(clock); }
  std::int64_t now() const { return _now(); }
  // How many projects at the service the last synchronisation of the account signed in could
  // not read (left out, nothing changed here): those its pull listed, and those whose copy it
  // fetched by id while it pushed. None for another account's synchronisation.
  std::size_t unreadableAtService() const;
  // The record stored under that box key, else the service's copy (not stored); null when
  // neither has it.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(std::string historyId);

 signals:
  // A synchronisation run ended (its number counts from 1).
  void syncRunFinished(qint64 run);
  // The pull found no local copy of a listed project and is about to add the service's.
  void addingPulledRecord();

 private:
  using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

  QCoro::Task<> _runOnce();
  // Throws when the repository was switched to another user (or to none) since the run began.
  void _requireRunUser() const;
  // The clocks as a synchronisation ends: the service's time and this computer's, and the
  // service's time of the last pull of the whole account.
  struct SyncClocks {
    std::int64_t service = 0;
    std::int64_t machine = 0;
    std::int64_t wholePull = 0;
  };
  // Where the last synchronisation of the run's account left off: the start of the next pull,
  // and its clocks (none when it kept none).
  struct SyncStart {
    std::int64_t since = 0;
    std::optional<SyncClocks> clocks;
  };
  struct PullEnd {
    std::int64_t next = 0;
    SyncClocks clocks;
  };
  // Answers the "since" of the next pull, taken from the service's times it received, and the
  // clocks to keep.
  QCoro::Task<PullEnd> _pullRemoteChangesFromServer(SyncStart start);
  // Whether the pull from `start` must list the whole account instead, given the service's time
  // the listing gave (if any) and this computer's.
  bool _mustPullEverything(const SyncStart& start, std::optional<std::int64_t> serviceTime,
                           std::int64_t machineNow) const;
  // A local record still "created" that the service lists under the id its create carried.
  QCoro::Task<> _adoptCreated(std::shared_ptr<DriveHistoryEntity> local,
                              std::shared_ptr<DriveHistoryEntity> remote);
  QCoro::Task<> _resolveConflict(std::shared_ptr<DriveHistoryEntity> local,
                                 std::shared_ptr<DriveHistoryEntity> remote);
  QCoro::Task<> _updateLocalRecord(std::shared_ptr<DriveHistoryEntity> local,
                                   std::shared_ptr<DriveHistoryEntity> remote);
  QCoro::Task<> _pushLocalChangesToServer();
  QCoro::Task<> _deleteRecordOnServer(std::shared_ptr<DriveHistoryEntity> record);
  QCoro::Task<> _saveRecordToServer(std::shared_ptr<DriveHistoryEntity> record);
  // The service's record under historyId; one it no longer has, or one marked deleted, stands in
  // as a deleted copy. One that cannot be read, or that names another id, comes with its
  // unreadableReason set.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> _fetchServiceCopy(
      std::shared_ptr<DriveHistoryEntity> record, std::string historyId);
  // Whether a copy fetched by id could not be read; such a project is counted with those the
  // pull could not read (once), and one the pull counted that now reads is no longer counted.
  bool _unreadableCopy(const DriveHistoryEntity& remote);
  // A pull may have brought in the service's copy of the project a repeated create names (a
  // copy that did not say which create made it): that copy and this record are one.
  QCoro::Task<> _dropOtherCopies(std::shared_ptr<DriveHistoryEntity> record, std::string historyId);
  // A create answered as a repeat of an earlier one: takes the service's record under that id
  // as the project's base and sends what the local record holds beyond it as an edit.
  QCoro::Task<> _settleRepeatedCreate(std::shared_ptr<DriveHistoryEntity> record,
                                      std::string historyId);
  // The latest time the service can have reached by now, as far as this computer can tell.
  std::int64_t _presentBound() const;
  QCoro::Task<SyncStart> _readLastSyncTimestamp();
  QCoro::Task<> _writeLastSyncTimestamp(PullEnd end);

  DriveHistoryRepo& _repo;
  DriveHistoryProvider& _provider;
  vyrd_store::Store<std::string>& _secureStore;

  std::function<std::int64_t()> _now = historyNowSeconds;
  std::string _runUser;
  // The repository's box generation when the run started: a sign-out and a sign-in again of the
  // same account ends the run as well, as its records belong to no box from then on.
  std::uint64_t _runBox = 0;
  // The session every request of the current run goes out under.
  std::optional<SessionAccount> _runSession;
  // The projects at the service the last synchronisation could not read: by id, and how many it
  // listed without one; and whose account that was.
  std::set<std::string> _unreadableIds;
  std::size_t _unreadableWithoutId = 0;
  std::string _unreadableUser;
  // The newest service time given in an answer to this computer's own change.
  std::int64_t _serviceTimeSeen = 0;
  bool _running = false;
  bool _rerun = false;
  qint64 _startedRuns = 0;
  qint64 _finishedRuns = 0;
  // Outcome of recent runs (null: success), kept for callers still waiting on them.
  std::map<qint64, std::exception_ptr> _outcomes;
};

}  // namespace quorvel

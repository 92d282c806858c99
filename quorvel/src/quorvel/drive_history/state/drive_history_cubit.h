// The app-wide holder of the saved projects: switches the local store to the signed-in user,
// keeps the lists the history screen and the dashboard show, edits and deletes records, starts
// synchronisations and turns a lost session into isTokenExpired, which the main layout answers
// with sign-out.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_errors.h"
#include "quorvel/drive_history/state/drive_history_state.h"
#include "quorvel/shared/models/result.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

inline constexpr const char* kProfileMapKey = "profile_map_key";
inline constexpr std::size_t kRecentHistoryCount = 10;

class DriveHistoryCubit : public Cubit<DriveHistoryState, Identity> {
 public:
  // `secureStore` receives the profile map; its blocking door is used off the UI thread.
  // The lists follow the saves of new projects: a project is listed once it is stored here (as
  // on its way) and again when its save ends.
  DriveHistoryCubit(DriveHistoryService& driveHistoryService,
                    vyrd_store::Store<std::string>& secureStore, QObject* parent = nullptr);

  DriveHistoryService& driveHistoryService() const { return _service; }
  bool isSyncing() const { return _syncing > 0; }
  bool isRepoInitialized() const { return _isRepoInitialized; }

  // An empty map changes nothing. Otherwise "userId" and "uniqueKey" must be texts
  // (std::invalid_argument before anything changes); the store is switched to that user and
  // the map is written under "profile_map_key" in the background.
  void initializeRepo(const nlohmann::json& profileMap);
  QCoro::Task<> loadNonDeletedRecords();
  // Failures give an empty list.
  QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>> loadUnSyncedRecords();
  // A record the service has never had ("created") is removed at once; any other is marked
  // deleted so that the next synchronisation deletes it at the service too. Then a
  // synchronisation starts and the lists are reloaded. The answer is the local outcome; a
  // failed one leaves the record as it was.
  QCoro::Task<Result<void>> deleteRecord(std::shared_ptr<DriveHistoryEntity> record);
  // The caller has written the new name and description into the record. A record that is no
  // object of the box (a project rebuilt from its design) has its content copied into the box's
  // object of the same project, which is the one stored.
  QCoro::Task<Result<void>> updateRecord(std::shared_ptr<DriveHistoryEntity> record);
  // The same, but the synchronisation that follows is waited for: when it finds the project
  // deleted at the service, the deletion has won and the answer is deletedElsewhereFailure();
  // a synchronisation that fails otherwise leaves the edit stored for a later one, a success.
  QCoro::Task<Result<void>> updateRecordAndConfirm(std::shared_ptr<DriveHistoryEntity> record);
  // Recovers a damaged store: the damaged file is kept beside, the records still readable are
  // carried over, the lists reload and a synchronisation brings the rest back from the service.
  // The answer is the count of projects carried over, or the failure.
  QCoro::Task<Result<std::size_t>> recoverDamagedStore();
  // Synchronises and reloads; false when the synchronisation failed. A failure other than a
  // lost session (or the store's own, which the lists say) is kept in syncError until a
  // synchronisation succeeds.
  QCoro::Task<bool> syncWithServer();
  void toggleBannerVisibilityStatus(bool value);
  // Sign-out: empty state, and the repository lets go of the user's box (isRepoInitialized
  // false until the next initializeRepo).
  void clear();

 private:
  QCoro::Task<Result<void>> _markDeleted(std::shared_ptr<DriveHistoryEntity> record);
  QCoro::Task<Result<void>> _updateRecord(std::shared_ptr<DriveHistoryEntity> record,
                                          bool waitForSync);
  // `endsSync`: the refresh is the last step of a synchronisation that succeeded.
  QCoro::Task<> _refreshLists(bool endsSync = false);
  // What every emission of the lists carries of the synchronisations.
  void _withSyncState(DriveHistoryState& next, int ending = 0) const;
  // Refreshes the lists; a failure is logged and ends the loading state.
  QCoro::Task<> _reloadLists();
  // Awaits the local write of a changed record; once stored, starts a synchronisation and
  // reloads the lists. The result is the write's outcome; a failed reload is only logged.
  QCoro::Task<Result<void>> _storeAndSync(QCoro::Task<> write, const char* failurePrefix);

  DriveHistoryService& _service;
  vyrd_store::Store<std::string>& _secureStore;
  int _syncing = 0;  // synchronisations started and not yet ended
  // The user's words for the last synchronisation's failure; empty after a success.
  std::string _syncError;
  bool _isRepoInitialized = false;
};

}  // namespace quorvel

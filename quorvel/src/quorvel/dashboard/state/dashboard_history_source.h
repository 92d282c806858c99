// What the dashboard reads and does with the saved projects: the ten most recent ones with the
// list's flags, and the update, delete and reload operations. The app-wide drive-history state
// serves it; the operations report whether they succeeded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

struct RecentHistoryView {
  // At most ten records not deleted, the most recently modified first.
  std::vector<std::shared_ptr<DriveHistoryEntity>> recentHistoryList;
  bool isLoading = false;
  bool shouldShowEmptyPlaceHolder = false;
  bool shouldShowOfflineBanner = false;
  // Saved projects of the store that could not be read and are kept aside.
  std::size_t unreadableRecordCount = 0;
  // Why the saved projects cannot be read at all (wrong key, damaged file); empty when they can.
  std::string storeError;
  // The file is damaged: the History page can recover it.
  bool storeRecoverable = false;
  // Why the synchronisations of the saved projects fail, in words; empty while they do not.
  std::string syncError;
};

class DashboardHistorySource {
 public:
  virtual ~DashboardHistorySource() = default;
  virtual RecentHistoryView recentHistory() const = 0;
  // Calls `listener` with every new view while `context` lives.
  virtual Subscription listenRecent(QObject* context,
                                    std::function<void(const RecentHistoryView&)> listener) = 0;
  // The record was changed in place (name, description); stores it as modified.
  virtual QCoro::Task<bool> updateRecord(std::shared_ptr<DriveHistoryEntity> record) = 0;
  virtual QCoro::Task<bool> deleteRecord(std::shared_ptr<DriveHistoryEntity> record) = 0;
  virtual void loadNonDeletedRecords() = 0;
};

}  // namespace quorvel

// What saving and updating a project needs of the app-wide drive history: whether the user's
// project store is open, reloading and synchronising its lists, and rewriting a saved record.
// The drive-history holder provides it; tests pass their own.
#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {

class SavedProjectHistory {
 public:
  virtual ~SavedProjectHistory() = default;
  virtual bool isRepoInitialized() const = 0;
  // Both started without waiting.
  virtual void loadNonDeletedRecords() = 0;
  virtual void syncWithServer() = 0;
  // Rewrites the saved record with the name, description and the design on screen, stores it
  // and starts a synchronisation; completes with the store's real outcome.
  virtual QCoro::Task<Result<void>> createUpdatedRecord(
      std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description,
      DriveHistoryEntity design) = 0;
};

}  // namespace quorvel

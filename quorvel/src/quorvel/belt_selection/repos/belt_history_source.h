// Where the belt selection fetches a saved project it was opened for: the user's local store
// first, then the drive-history service. Errors of the service reach the caller as exceptions.
#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

class BeltHistorySource {
 public:
  virtual ~BeltHistorySource() = default;
  // The project, or null when neither the store nor the service has it.
  virtual QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(
      std::string historyId) = 0;
};

}  // namespace quorvel

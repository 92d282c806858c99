// The saved projects as the save dialogs and the results page see them, for their tests: the
// store is open or not as the test says, and the reloads, synchronisations and edits asked for
// are counted, the edits as "name|description"; nothing is stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvel/belt_results/state/saved_project_history.h"

namespace quorvel::testing {

class FakeSavedHistory : public SavedProjectHistory {
 public:
  bool isRepoInitialized() const override { return initialized; }
  void loadNonDeletedRecords() override { ++loads; }
  void syncWithServer() override { ++syncs; }
  QCoro::Task<Result<void>> createUpdatedRecord(std::shared_ptr<const DriveHistoryEntity>,
                                                std::string name, std::string description,
                                                DriveHistoryEntity) override {
    updates.push_back(name + "|" + description);
    co_return Result<void>::success();
  }

  bool initialized = true;
  int loads = 0;
  int syncs = 0;
  std::vector<std::string> updates;
};

}  // namespace quorvel::testing

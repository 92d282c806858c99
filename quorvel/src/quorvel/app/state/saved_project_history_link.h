// The save dialog's reach into the drive history: the app-wide history holder behind the
// dialog's history interface.
#pragma once

#include "quorvel/belt_results/state/saved_project_history.h"

namespace quorvel {

class AppState;

class SavedProjectHistoryLink : public SavedProjectHistory {
 public:
  // `app` outlives the link; its history members are made at the first call.
  explicit SavedProjectHistoryLink(AppState& app) : _app(app) {}

  bool isRepoInitialized() const override;
  void loadNonDeletedRecords() override;
  void syncWithServer() override;
  QCoro::Task<Result<void>> createUpdatedRecord(std::shared_ptr<const DriveHistoryEntity> record,
                                                std::string name, std::string description,
                                                DriveHistoryEntity design) override;

 private:
  AppState& _app;
};

}  // namespace quorvel

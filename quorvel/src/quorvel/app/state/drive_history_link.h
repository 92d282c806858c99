// The main frame's reach into the drive history: the app-wide history holder behind the frame's
// link, and the dashboard's recent projects kept on the same user store.
#pragma once

#include "quorvel/shell/state/main_layout_links.h"

namespace quorvel {

class AppState;

class DriveHistoryLink : public HistoryLink {
 public:
  // `app` outlives the link; its history members are made at the first call.
  explicit DriveHistoryLink(AppState& app) : _app(app) {}

  bool isRepoInitialized() const override;
  bool isSyncing() const override;
  QCoro::Task<> initializeRepo(nlohmann::json profileMap) override;
  QCoro::Task<> loadNonDeletedRecords() override;
  QCoro::Task<bool> hasUnSyncedRecords() override;
  void toggleBannerVisibilityStatus(bool visible) override;
  void clear() override;
  void listenTokenExpired(QObject* context, std::function<void()> onExpired) override;

  QCoro::Task<> openAndSync(nlohmann::json profileMap) override;

 private:
  void followHistory();

  AppState& _app;
  bool _following = false;
};

}  // namespace quorvel

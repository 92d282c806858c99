// The saved projects as the design road reads them until the app-wide drive-history holder
// serves it: the ten most recent records of the user's local store, update and delete written
// through, and the look-up of one project for the belt selection. Without a store attached (no
// user signed in yet) it holds no records and finds no project.
#pragma once

#include <memory>
#include <string>

#include "quorvel/belt_selection/repos/belt_history_source.h"
#include "quorvel/dashboard/state/dashboard_history_source.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

class RecentProjects : public Cubit<RecentHistoryView, Identity>,
                       public DashboardHistorySource,
                       public BeltHistorySource {
 public:
  static constexpr std::size_t kRecentCount = 10;

  explicit RecentProjects(QObject* parent = nullptr);

  // The signed-in user's store (null: none); reloads the list.
  void attachRepo(DriveHistoryRepo* repo);
  // The app-wide holder of the saved projects (null: none). While one is attached, update,
  // delete and the look-up go through it, so that they behave alike from every place.
  void attachHistory(DriveHistoryCubit* history) { _history = history; }
  void setOffline(bool offline);

  RecentHistoryView recentHistory() const override { return state(); }
  Subscription listenRecent(QObject* context,
                            std::function<void(const RecentHistoryView&)> listener) override {
    return listen(context, std::move(listener));
  }
  QCoro::Task<bool> updateRecord(std::shared_ptr<DriveHistoryEntity> record) override;
  QCoro::Task<bool> deleteRecord(std::shared_ptr<DriveHistoryEntity> record) override;
  void loadNonDeletedRecords() override;
  QCoro::Task<> reload(bool showLoading);

  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(std::string historyId) override;

 private:
  DriveHistoryRepo* _repo = nullptr;
  DriveHistoryCubit* _history = nullptr;
};

}  // namespace quorvel

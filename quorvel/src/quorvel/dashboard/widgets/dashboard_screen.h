// The signed-in user's home page: the two ways into a two-pulley design and the ten most recent
// saved projects with open, edit, copy and delete. No holder of its own: it reads the recent
// projects and resets or feeds the design road's app-wide holders.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "quorvel/dashboard/state/dashboard_history_source.h"
#include "quorvel/dashboard/state/design_road_actions.h"
#include "quorvel/shared/models/usage_events.h"

class QLabel;
class QVBoxLayout;

namespace quorvel {

inline constexpr const char* kOfflineBannerText =
    "You\u2019re currently offline. Some records haven\u2019t been synced yet. Please connect to "
    "the internet to sync your data.";

struct DashboardScreenArgs {
  std::function<void()> openBeltSelection;                  // pushes beltTypeSelection
  std::function<void(const QString& id)> openSavedProject;  // pushes savedBeltTypeSelection
  std::function<void()> viewAll;                            // goes to the drive history
  // The save dialog in copy mode; calls `onCopied` when the copy was saved. None: no Copy.
  std::function<void(std::shared_ptr<DriveHistoryEntity> record, const QString& name,
                     const std::optional<QString>& description, std::function<void()> onCopied)>
      openCopyDialog;
  // A toast: success true for a success notice, false for a failure.
  std::function<void(const QString& title, const QString& message, bool success)> toast;
  UsageLogger logEvent;
  UsageLogger logScreenView;
};

class DashboardScreen : public QWidget {
 public:
  DashboardScreen(DesignRoadActions actions, DashboardHistorySource& history,
                  DashboardScreenArgs args, QWidget* parent = nullptr);

  // The row actions, as the menu runs them.
  void editRecord(const std::shared_ptr<DriveHistoryEntity>& record);
  void deleteRecord(const std::shared_ptr<DriveHistoryEntity>& record);

 private:
  void start(bool existing);
  void rebuild(const RecentHistoryView& view);
  void openProject(const std::shared_ptr<DriveHistoryEntity>& record);
  void updateProject(const std::shared_ptr<DriveHistoryEntity>& record, const QString& name,
                     const QString& description);
  QCoro::Task<> runUpdate(std::shared_ptr<DriveHistoryEntity> record, std::string name,
                          std::string description);
  QCoro::Task<> runDelete(std::shared_ptr<DriveHistoryEntity> record);
  void copyProject(const std::shared_ptr<DriveHistoryEntity>& record);
  void log(const QString& event) const;
  void toast(const QString& title, const QString& message, bool success) const;

  DesignRoadActions _actions;
  DashboardHistorySource& _history;
  DashboardScreenArgs _args;
  QLabel* _offlineBanner = nullptr;
  QLabel* _listTitle = nullptr;
  // How many saved projects could not be read; hidden when none.
  QLabel* _unreadable = nullptr;
  // Why the saved projects cannot be read at all; hidden when they can.
  QLabel* _storeError = nullptr;
  // Why their synchronisations fail; hidden while they do not.
  QLabel* _syncError = nullptr;
  QVBoxLayout* _listArea = nullptr;
  QPointer<QWidget> _listContent;
};

}  // namespace quorvel

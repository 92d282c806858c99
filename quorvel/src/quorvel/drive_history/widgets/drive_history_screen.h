// The full-page list of the signed-in user's saved projects: the offline banner, the title, the
// "New Calculation" button and the grid (or the activity indicator until the lists are first
// read). Once read, the projects on this computer stay in view while the lists reload or a
// synchronisation runs, which is shown beside them, as is a synchronisation that failed. From a
// row the user reopens, copies, renames or deletes a project, also during a synchronisation;
// each outcome is reported as it really ended.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "quorvel/drive_history/state/drive_history_cubit.h"

class QProgressBar;
class QPushButton;

namespace quorvel {

class DriveHistoryGrid;

inline constexpr const char* kHistorySyncingText =
    "Synchronising your projects with the drive-history service\u2026";

inline constexpr const char* kHistoryOfflineBannerText =
    "You\u2019re currently offline. Some records haven\u2019t been synced yet. Please connect to "
    "the internet to sync your data.";

class DriveHistoryScreen : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    // "New Calculation": the dashboard.
    std::function<void()> newCalculation;
    // Reopens the saved project (belt selection, then design and results).
    std::function<void(std::shared_ptr<DriveHistoryEntity>)> open;
    // Copies the project under a new name; `done(true)` once the copy was saved.
    std::function<void(std::shared_ptr<DriveHistoryEntity>, std::function<void(bool)> done)> copy;
    std::function<void(const QString& name)> logEvent;
    // Toasts (both required: std::invalid_argument).
    std::function<void(const QString& message, const QString& title)> showSuccess;
    std::function<void(const QString& message, const QString& title)> showFailure;
  };

  DriveHistoryScreen(DriveHistoryCubit& cubit, Actions actions, QWidget* parent = nullptr);

  DriveHistoryGrid* grid() const { return _grid; }
  bool isLoadingShown() const;
  QLabel* offlineBanner() const { return _banner; }
  QLabel* storeErrorLabel() const { return _storeError; }
  QPushButton* recoverStoreButton() const { return _recover; }
  QLabel* unreadableRecordsLabel() const { return _unreadable; }
  // The dialog currently open over the screen, if any.
  QDialog* openDialog() const { return _dialog; }

  // The row actions, as the grid calls them.
  void editRecord(std::shared_ptr<DriveHistoryEntity> record);
  void confirmDelete(std::shared_ptr<DriveHistoryEntity> record);

 private:
  void build(const DriveHistoryState& state);
  // Keeps the room of the synchronising line and its failure card, shown or not.
  void reserveSyncBand();
  void update(std::shared_ptr<DriveHistoryEntity> record, const QString& name,
              const QString& description);
  void remove(std::shared_ptr<DriveHistoryEntity> record);
  void copy(std::shared_ptr<DriveHistoryEntity> record);
  void recoverStore();
  void log(const QString& name) const;
  void success(const QString& message, const QString& title) const;
  void failure(const QString& message, const QString& title) const;

  DriveHistoryCubit& _cubit;
  Actions _actions;
  QLabel* _banner = nullptr;
  QLabel* _storeError = nullptr;
  // "Recover projects", shown while the store's file is damaged.
  QPushButton* _recover = nullptr;
  QLabel* _unreadable = nullptr;
  QProgressBar* _loading = nullptr;
  QWidget* _syncStatus = nullptr;
  QLabel* _syncError = nullptr;
  QWidget* _syncBand = nullptr;
  DriveHistoryGrid* _grid = nullptr;
  QPointer<QDialog> _dialog;
};

}  // namespace quorvel

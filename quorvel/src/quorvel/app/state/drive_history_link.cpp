#include "quorvel/app/state/drive_history_link.h"

#include <QLoggingCategory>

#include "quorvel/app/state/app_state.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcHistoryLink, "quorvel.history.link")
}  // namespace

bool DriveHistoryLink::isRepoInitialized() const {
  return _app.hasDriveHistory() && _app.driveHistoryCubit().isRepoInitialized();
}

bool DriveHistoryLink::isSyncing() const {
  return _app.hasDriveHistory() && _app.driveHistoryCubit().isSyncing();
}

QCoro::Task<> DriveHistoryLink::initializeRepo(nlohmann::json profileMap) {
  if (!_app.hasDriveHistory()) co_return;
  try {
    _app.driveHistoryCubit().initializeRepo(profileMap);
  } catch (const std::exception& error) {
    // A profile without its store key opens no store; the rest of the app goes on.
    qCWarning(lcHistoryLink) << "The drive-history store was not opened:" << error.what();
    co_return;
  }
  if (!_app.driveHistoryCubit().isRepoInitialized()) co_return;
  followHistory();
  _app.recentProjects().attachHistory(&_app.driveHistoryCubit());
  _app.recentProjects().attachRepo(&_app.driveHistoryRepo());
}

QCoro::Task<> DriveHistoryLink::loadNonDeletedRecords() {
  if (!isRepoInitialized()) co_return;
  co_await _app.driveHistoryCubit().loadNonDeletedRecords();
}

QCoro::Task<bool> DriveHistoryLink::hasUnSyncedRecords() {
  if (!isRepoInitialized()) co_return false;
  const auto pending = co_await _app.driveHistoryCubit().loadUnSyncedRecords();
  co_return !pending.empty();
}

void DriveHistoryLink::toggleBannerVisibilityStatus(bool visible) {
  if (_app.hasDriveHistory()) _app.driveHistoryCubit().toggleBannerVisibilityStatus(visible);
}

void DriveHistoryLink::clear() {
  if (!_app.hasDriveHistory()) return;
  // The dashboard lets go of the store first: the cleared history state makes it reload, and it
  // must not read the signed-out user's records then.
  _app.recentProjects().attachRepo(nullptr);
  _app.recentProjects().attachHistory(nullptr);
  _app.recentProjects().setOffline(false);
  _app.driveHistoryCubit().clear();
}

void DriveHistoryLink::listenTokenExpired(QObject* context, std::function<void()> onExpired) {
  if (!_app.hasDriveHistory()) return;
  _app.driveHistoryCubit().listen(context, [onExpired](const DriveHistoryState& state) {
    if (state.isTokenExpired) onExpired();
  });
}

QCoro::Task<> DriveHistoryLink::openAndSync(nlohmann::json profileMap) {
  co_await initializeRepo(std::move(profileMap));
  if (!isRepoInitialized()) co_return;
  co_await loadNonDeletedRecords();
  if (!_app.driveHistoryCubit().isSyncing()) co_await _app.driveHistoryCubit().syncWithServer();
}

void DriveHistoryLink::followHistory() {
  if (_following) return;
  _following = true;
  // The dashboard's list is read from the same store: it follows every change of the history
  // lists (a synchronisation, an edit) and the offline banner.
  RecentProjects* recent = &_app.recentProjects();
  _app.driveHistoryCubit().listen(recent, [recent](const DriveHistoryState& state) {
    if (!state.isLoading) recent->loadNonDeletedRecords();
    if (recent->state().shouldShowOfflineBanner != state.shouldShowOfflineBanner) {
      recent->setOffline(state.shouldShowOfflineBanner);
    }
  });
}

}  // namespace quorvel

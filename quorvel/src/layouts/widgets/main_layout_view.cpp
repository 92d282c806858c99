#include "layouts/widgets/main_layout_view.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

#include "app/state/app_state.h"
#include "drive_history/state/drive_history_cubit.h"
#include "drive_history/widgets/drive_history_dialogs.h"
#include "layouts/state/connectivity.h"
#include "layouts/widgets/footers.h"
#include "layouts/widgets/navigation_rail.h"
#include "shared/async/off_thread.h"
#include "shared/secure_storage/secure_store_keys.h"
#include "shared/widgets/toast_manager.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcLayout, "quorvel.layouts")

inline constexpr const char* kConnectivityStatusChannel = "quorvel/connectivity_status";

class BeltDataServices : public MainLayoutServices {
 public:
  explicit BeltDataServices(BeltDataFacade& facade) : _facade(facade) {}
  bool loadBeltData(const std::string& key) override { return _facade.loadBeltData(key); }

 private:
  BeltDataFacade& _facade;
};

QWidget* framePage(QWidget* page, QWidget* parent) {
  if (page == nullptr) page = new QWidget(parent);
  page->setParent(parent);
  page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return page;
}

}  // namespace

MainLayoutView::MainLayoutView(const ShellContext& shell, const QString& title, QWidget* page,
                               std::shared_ptr<MainLayoutServices> services, QWidget* parent)
    : QWidget(parent), _shell(shell), _title(title), _services(std::move(services)) {
  setObjectName("main_layout_view");
  if (!_services && _shell.appState) {
    _services = std::make_shared<BeltDataServices>(_shell.appState->quorvaneBeltData());
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _rail = new MainNavigationRail(_shell, false, this);
  row->addWidget(_rail);
  auto* area = new QWidget(this);
  area->setObjectName("page_area");
  _pageArea = new QVBoxLayout(area);
  _pageArea->setContentsMargins(0, 0, 0, 0);
  row->addWidget(area, 1);
  column->addLayout(row, 1);
  column->addWidget(new ArdenixFooter(_shell, this));
  setPage(page);

  if (_shell.channels) _secureStorage = std::make_unique<SecureStorageProvider>(*_shell.channels);

  // Task A and the gate run as soon as the frame is built, before timers and input; the gate
  // never waits for the catalogues.
  QTimer::singleShot(0, this, [this] { loadCatalogues(); });
  // The overlay belongs to whoever counted it up: it is hidden through LoaderManager's count by
  // the work that showed it, never taken down here behind the count's back.
  if (_shell.channels) {
    QPointer<MainLayoutView> self(this);
    _connectivitySubscription = _shell.channels->listenEvents(
        kConnectivityStatusChannel, [self](const nlohmann::json& kinds) {
          if (self) self->_handleConnectivityChange(kinds);
        });
    QTimer::singleShot(0, this, [this] {
      isOnline(*_shell.channels, this, [this](bool online) {
        _onlineAtStart = online;
        runGate(online);
      });
    });
  }

  if (_shell.routing) {
    _shell.routing->listen(this, [this](const RoutingState& state) {
      if (!state.isClearedAuthState()) return;
      clearBlocStates();
      if (_shell.router) goToRoute(*_shell.router, Routes::login);
    });
  }
  // slot: the lost-session listeners of the profile holder (UnAutherizedState,
  // UserLoggedOutState), the cookie-consent holder (its busy-overlay rows, consent dialog,
  // UnAuthorizeState) and the drive-history holder (isTokenExpired); each ends in
  // ClearAuthStatus on the routing holder, which the listener above turns into sign-in.
}

MainLayoutView::~MainLayoutView() {
  _connectivitySubscription.reset();
}

void MainLayoutView::setPage(QWidget* page) {
  if (_page) _page->deleteLater();
  if (_page) _page->hide();
  _page = framePage(page, _pageArea->parentWidget());
  _pageArea->addWidget(_page);
  _page->show();
}

QCoro::Task<> MainLayoutView::loadCatalogues() {
  QPointer<MainLayoutView> self(this);
  bool loaded = false;
  std::string key;
  if (_secureStorage) {
    auto stored = co_await _secureStorage->getAsync(secure_store_keys::ec);
    if (!self) co_return;
    if (stored.ok() && stored.value()) key = *stored.value();
    if (!stored.ok()) qCWarning(lcLayout) << "Loading key failed: the secure store did not answer";
  }
  if (_services && !key.empty()) {
    auto services = _services;
    auto load = [services, key] { return services->loadBeltData(key); };
    try {
      loaded = co_await offThread(this, load);
    } catch (const ContextDestroyed&) {
      co_return;
    } catch (const std::exception& error) {
      qCWarning(lcLayout) << "Loading key failed:" << error.what();
    }
  }
  if (!self) co_return;
  // A frame without catalogues cannot design anything: say so and say what helps, rather
  // than leaving the user with empty lists.
  if (!loaded) {
    qCWarning(lcLayout) << "Loading key failed:"
                        << (key.empty() ? "no catalogue key stored"
                                        : "the catalogues did not open");
    ToastManager::instance().showWarning(kCatalogueLoadFailedMessage, kCatalogueLoadFailedTitle);
  }
  emit catalogueLoadFinished(loaded);
}

void MainLayoutView::runGate(bool online) {
  (void)online;
  // slot: online, the cookie-consent check (skipped when consent was settled earlier in this
  // run) and then the profile-completion gate; offline, the offline start from
  // "profile_map_key" and the offline banner test. They need the cookie-consent, profile and
  // drive-history holders.
}

void MainLayoutView::_handleConnectivityChange(const nlohmann::json& kinds) {
  if (isOnlineKinds(kinds)) _offerSync();
  // slot: lost connection runs the offline banner test; a restored one offers to synchronise
  // pending records (one SyncConfirmDialog at a time, guarded by _isSyncDialogShown). Both
  // need the drive-history holder.
}

QCoro::Task<> MainLayoutView::_offerSync() {
  if (!_shell.appState || !_shell.appState->hasDriveHistory()) co_return;
  DriveHistoryCubit& history = _shell.appState->driveHistoryCubit();
  if (history.isSyncing() || !history.isRepoInitialized() || _isSyncDialogShown) co_return;
  // Held while the store is read, so that a quick second reconnection offers nothing more.
  _isSyncDialogShown = true;
  QPointer<MainLayoutView> self(this);
  const auto pending = co_await history.loadUnSyncedRecords();
  if (!self) co_return;
  if (pending.empty() || history.isSyncing()) {
    _isSyncDialogShown = false;
    co_return;
  }
  DriveHistoryCubit* holder = &history;
  auto shown = std::make_shared<QPointer<QDialog>>();
  auto* dialog = new SyncConfirmDialog(
      [self, shown, holder] {
        if (*shown) (*shown)->accept();
        if (self) self->_shell.logEvent(QStringLiteral("sync_data_with_server"));
        holder->syncWithServer();
      },
      this);
  *shown = dialog;
  connect(dialog, &QDialog::finished, this, [this] { _isSyncDialogShown = false; });
  showHistoryDialog(dialog);
}

void MainLayoutView::clearBlocStates() {
  // slot, in this order: ProfileBloc (ClearProfileEvent), BeltTypeSelectionBloc
  // (ClearBeltSelectionEvent), DriveDesignCubit::clear, ServiceFactorCubit::clear,
  // CookieConsentCubit::clear, DriveHistoryCubit::clear.
}

RestrictedAccessLayoutView::RestrictedAccessLayoutView(const ShellContext& shell,
                                                       const QString& title, QWidget* page,
                                                       QWidget* parent)
    : QWidget(parent) {
  (void)title;
  setObjectName("restricted_access_layout_view");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  row->addWidget(new MainNavigationRail(shell, true, this));
  _page = framePage(page, this);
  row->addWidget(_page, 1);
  column->addLayout(row, 1);
  column->addWidget(new LoginFooter(shell, this));
}

}  // namespace quorvel

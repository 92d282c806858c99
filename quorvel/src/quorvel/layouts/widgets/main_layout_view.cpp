#include "quorvel/layouts/widgets/main_layout_view.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/app/state/app_state.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/cookie_consent/widgets/cookie_consent_dialog.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/layouts/widgets/navigation_rail.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/secure_storage/secure_store_keys.h"
#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "quorvel/shell/widgets/footers.h"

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
          if (!self) return;
          // A report equal to the one before it is not delivered.
          if (self->_lastConnectivityReport == kinds) return;
          self->_lastConnectivityReport = kinds;
          self->_handleConnectivityChange(kinds);
        });
    QTimer::singleShot(0, this, [this] {
      isOnline(*_shell.channels, this, [this](bool online) {
        _onlineAtStart = online;
        // Offline, whatever the consent: only the local history store is opened.
        if (!online) {
          _offlineSync();
          return;
        }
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
  listenForLostSession();
  watchAccountHolders();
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
  // Accounts: consent first (unless settled earlier in this run), then the profile gate.
  if (_shell.appState && online) {
    CookieConsentCubit& consent = _shell.appState->cookieConsentCubit();
    if (consent.state().isConsentProvided == true) {
      fetchProfileCompletionState();
    } else {
      consent.checkCookies();
    }
  }
  // slot: online, the cookie-consent check (skipped when consent was settled earlier in this
  // run) and then the profile-completion gate; offline, the offline start from
  // "profile_map_key" and the offline banner test. They need the cookie-consent, profile and
  // drive-history holders.
}

void MainLayoutView::_handleConnectivityChange(const nlohmann::json& kinds) {
  if (!isOnlineKinds(kinds)) {
    // Connection lost: once the user's store is open, the banner shows what waits to be sent.
    ProviderScope* providers = _shell.providers;
    if (providers && providers->has<HistoryLink>() &&
        providers->get<HistoryLink>().isRepoInitialized()) {
      checkOfflineRecords();
    }
    return;
  }
  // A restored connection offers to synchronise pending records.
  _offerSync();
}

QCoro::Task<> MainLayoutView::_offlineSync() {
  QPointer<MainLayoutView> self(this);
  ProviderScope* providers = _shell.providers;
  if (!_secureStorage || !providers || !providers->has<HistoryLink>()) co_return;
  auto stored = co_await _secureStorage->getAsync(secure_store_keys::profileMapKey);
  if (!self) co_return;
  nlohmann::json profileMap = nlohmann::json::object();
  if (stored.ok() && stored.value()) {
    profileMap = nlohmann::json::parse(*stored.value(), nullptr, false);
  }
  // A stored map that is not a JSON object ends the offline start without effect.
  if (!profileMap.is_object()) {
    qCWarning(lcLayout) << "Offline start: the stored profile map is not readable";
    co_return;
  }
  // Without a stored map there is no store to open and nothing to show.
  if (profileMap.empty()) co_return;
  HistoryLink& history = providers->get<HistoryLink>();
  co_await history.initializeRepo(profileMap);
  if (!self) co_return;
  co_await history.loadNonDeletedRecords();
  if (!self) co_return;
  co_await checkOfflineRecords();
}

QCoro::Task<> MainLayoutView::checkOfflineRecords() {
  QPointer<MainLayoutView> self(this);
  ProviderScope* providers = _shell.providers;
  if (!providers || !providers->has<HistoryLink>()) co_return;
  HistoryLink& history = providers->get<HistoryLink>();
  const bool pending = co_await history.hasUnSyncedRecords();
  if (!self || !pending) co_return;
  history.toggleBannerVisibilityStatus(true);
}

void MainLayoutView::signOut() {
  if (_shell.routing) _shell.routing->add(ClearAuthStatus{});
}

void MainLayoutView::listenForLostSession() {
  ProviderScope* providers = _shell.providers;
  if (!providers) return;
  if (providers->has<ProfileBloc>()) {
    providers->get<ProfileBloc>().listen(this, [this](const ProfileState& state) {
      if (state.is(ProfileState::Kind::UnAutherizedState) ||
          state.is(ProfileState::Kind::UserLoggedOutState)) {
        signOut();
      }
    });
  }
  if (providers->has<CookieConsentCubit>()) {
    providers->get<CookieConsentCubit>().listen(this, [this](const CookieConsentState& state) {
      // The consent holder's own listener takes the busy overlay down.
      if (state.is(CookieConsentState::Kind::UnAuthorizeState)) signOut();
    });
  }
  if (providers->has<HistoryLink>()) {
    providers->get<HistoryLink>().listenTokenExpired(this, [this] { signOut(); });
  }
}

QCoro::Task<> MainLayoutView::_offerSync() {
  if (!_shell.appState || !_shell.appState->hasDriveHistory()) co_return;
  DriveHistoryCubit& history = _shell.appState->driveHistoryCubit();
  if (history.isSyncing() || !history.isRepoInitialized()) co_return;
  // Connected again: nothing waits for a connection any more.
  history.toggleBannerVisibilityStatus(false);
  if (_isSyncDialogShown) co_return;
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
  // The next user starts clean: profile, belt selection, design, service factor, consent and
  // history, in this order. Routing, width, results, forgotten-password and registration
  // holders keep their states.
  ProviderScope* providers = _shell.providers;
  if (!providers) return;
  if (providers->has<ProfileBloc>()) providers->get<ProfileBloc>().add(ClearProfileEvent{});
  if (providers->has<BeltSelectionLink>()) providers->get<BeltSelectionLink>().clearBeltSelection();
  if (providers->has<DriveDesignCubit>()) providers->get<DriveDesignCubit>().clear();
  if (providers->has<ServiceFactorCubit>()) providers->get<ServiceFactorCubit>().clear();
  if (providers->has<CookieConsentCubit>()) providers->get<CookieConsentCubit>().clear();
  if (providers->has<HistoryLink>()) providers->get<HistoryLink>().clear();
}

void MainLayoutView::watchAccountHolders() {
  if (!_shell.appState) return;
  AppState& app = *_shell.appState;
  listenState(app.profileBloc(), this, [this](const ProfileState& state) {
    using Kind = ProfileState::Kind;
    if (state.is(Kind::ProfileLoadedState)) {
      // Only the service's "no profile yet" answer offers creation: a new profile would get a
      // new store key and lock the user out of the saved projects.
      if (state.isProfileCompleted == false) openProfileCreation();
      if (state.isProfileCompleted == true && state.profileMap) openHistoryStore(*state.profileMap);
    } else if (state.is(Kind::ProfileLoadFailedState)) {
      showProfileLoadError();
    } else if (state.is(Kind::ProfileApiFailedState) && !state.requestMap) {
      // A sign-out the service did not confirm leaves everything as it was; say so.
      ToastManager::instance().showWarning(kSignOutFailedMessage, "Logout");
    }
  });
  listenState(app.cookieConsentCubit(), this, [this](const CookieConsentState& state) {
    using Kind = CookieConsentState::Kind;
    const bool request = state.is(Kind::CookieConsentCheckRequestedState) ||
                         state.is(Kind::CookieConsentCreationRequestedState);
    if (request != _consentBusy) {
      _consentBusy = request;
      if (request) {
        LoaderManager::instance().show();
      } else {
        LoaderManager::instance().hide();
      }
    }
    if (state.is(Kind::CookieConsentProvidedState)) {
      if (_onlineAtStart) fetchProfileCompletionState();
    } else if (state.is(Kind::ShowCookieConsentState)) {
      auto* dialog = new CookieConsentDialog(
          _shell.appState->cookieConsentCubit(),
          [self = QPointer<MainLayoutView>(this)] {
            if (self && self->_onlineAtStart) self->fetchProfileCompletionState();
          },
          window());
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
    }
  });
}

void MainLayoutView::openHistoryStore(const ProfileMap& profile) {
  if (!_shell.appState || !profile.contains("userId") || !profile.contains("uniqueKey")) return;
  if (_historyUserId == profile.value("userId")) return;
  _historyUserId = profile.value("userId");
  nlohmann::json profileMap = nlohmann::json::object();
  for (auto it = profile.constBegin(); it != profile.constEnd(); ++it) {
    profileMap[it.key().toStdString()] = it.value().toStdString();
  }
  _shell.appState->historyLink().openAndSync(std::move(profileMap));
}

void MainLayoutView::fetchProfileCompletionState() {
  if (!_shell.appState) return;
  ProfileBloc& profile = _shell.appState->profileBloc();
  const auto completed = profile.state().isProfileCompleted;
  if (!completed) {
    profile.add(FetchUserProfileEvent{});
  } else if (*completed == false) {
    openProfileCreation();
  }
}

void MainLayoutView::openProfileCreation() {
  QTimer::singleShot(100, this, [this] {
    if (window()->findChild<ProfileCreationDialog*>()) return;  // one at a time
    _shell.logEvent("show_profile_completion_dialog");
    auto* dialog = new ProfileCreationDialog(
        _shell, _shell.appState->profileBloc(),
        [self = QPointer<MainLayoutView>(this)](const ProfileMap& created) {
          if (self) self->openHistoryStore(created);
        },
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
}

void MainLayoutView::showProfileLoadError() {
  ErrorDialog::Options options;
  options.message = kProfileLoadFailedMessage;
  options.isWarning = true;
  options.padding = QMargins(24, 32, 24, 32);
  QPointer<MainLayoutView> self(this);
  options.onOk = [self] {
    if (self) self->fetchProfileCompletionState();
  };
  auto* dialog = new ErrorDialog(options, window());
  dialog->setObjectName("profile_load_error_dialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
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

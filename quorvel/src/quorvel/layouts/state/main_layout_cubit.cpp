#include "quorvel/layouts/state/main_layout_cubit.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <stdexcept>
#include <string>

#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/secure_storage/secure_store_keys.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "quorvel/shell/state/routing_bloc.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcLayout, "quorvel.layouts")

inline constexpr const char* kConnectivityStatusChannel = "quorvel/connectivity_status";

template <typename F>
void prompt(const F& callback) {
  if (callback) callback();
}

void require(bool present, const char* part) {
  if (!present) {
    throw std::invalid_argument(std::string("MainLayoutCubit: the part '") + part + "' is missing");
  }
}

// The parts, once each is known to be there.
MainLayoutParts checked(MainLayoutParts parts) {
  require(parts.channels != nullptr, "channels");
  require(parts.services != nullptr, "services");
  require(parts.routing != nullptr, "routing");
  require(parts.router != nullptr, "router");
  require(parts.profile != nullptr, "profile");
  require(parts.consent != nullptr, "consent");
  require(parts.history != nullptr, "history");
  require(static_cast<bool>(parts.syncHistory), "syncHistory");
  require(parts.beltSelection != nullptr, "beltSelection");
  require(static_cast<bool>(parts.design), "design");
  require(static_cast<bool>(parts.serviceFactor), "serviceFactor");
  require(parts.loader != nullptr, "loader");
  require(static_cast<bool>(parts.logEvent), "logEvent");
  return parts;
}

}  // namespace

MainLayoutCubit::MainLayoutCubit(MainLayoutParts parts, MainLayoutPrompts prompts, QObject* parent)
    : Cubit(MainLayoutState{}, parent),
      _parts(checked(std::move(parts))),
      _prompts(std::move(prompts)),
      _secureStorage(std::make_unique<SecureStorageProvider>(*_parts.channels)) {
  // Task A and the gate run as soon as the frame is built, before timers and input; the gate
  // never waits for the catalogues.
  QTimer::singleShot(0, this, [this] { loadCatalogues(); });
  // The overlay belongs to whoever counted it up: it is hidden through LoaderManager's count by
  // the work that showed it, never taken down here behind the count's back.
  QPointer<MainLayoutCubit> self(this);
  _connectivitySubscription = _parts.channels->listenEvents(
      kConnectivityStatusChannel, [self](const nlohmann::json& kinds) {
        if (!self) return;
        // A report equal to the one before it is not delivered.
        if (self->_lastConnectivityReport == kinds) return;
        self->_lastConnectivityReport = kinds;
        self->_handleConnectivityChange(kinds);
      });
  QTimer::singleShot(0, this, [this] {
    isOnline(*_parts.channels, this, [this](bool online) {
      MainLayoutState next = state();
      next.onlineAtStart = online;
      emitState(next);
      // Offline, whatever the consent: only the local history store is opened.
      if (!online) {
        _offlineSync();
        return;
      }
      _startOnline();
    });
  });

  _parts.routing->listen(this, [this](const RoutingState& routing) {
    if (!routing.isClearedAuthState()) return;
    clearBlocStates();
    goToRoute(*_parts.router, Routes::login);
  });
  listenForLostSession();
  watchAccountHolders();
}

MainLayoutCubit::~MainLayoutCubit() {
  _connectivitySubscription.reset();
}

QCoro::Task<> MainLayoutCubit::loadCatalogues() {
  QPointer<MainLayoutCubit> self(this);
  bool loaded = false;
  std::string key;
  auto stored = co_await _secureStorage->getAsync(secure_store_keys::ec);
  if (!self) co_return;
  if (stored.ok() && stored.value()) key = *stored.value();
  if (!stored.ok()) qCWarning(lcLayout) << "Loading key failed: the secure store did not answer";
  if (!key.empty()) {
    auto services = _parts.services;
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
    prompt(_prompts.catalogueLoadFailed);
  }
  MainLayoutState next = state();
  next.cataloguesLoaded = loaded;
  emitState(next);
}

QCoro::Task<std::optional<nlohmann::json>> MainLayoutCubit::_storedProfileCopy() {
  QPointer<MainLayoutCubit> self(this);
  auto stored = co_await _secureStorage->getAsync(secure_store_keys::profileMapKey);
  if (!self) co_return std::nullopt;
  auto signedIn = co_await _secureStorage->getAsync(secure_store_keys::userId);
  if (!self) co_return std::nullopt;
  nlohmann::json profileMap;
  if (stored.ok() && stored.value()) {
    profileMap = nlohmann::json::parse(*stored.value(), nullptr, false);
  }
  const bool usable = profileMap.is_object() && profileMap.contains("userId") &&
                      profileMap["userId"].is_string() && profileMap.contains("uniqueKey") &&
                      profileMap["uniqueKey"].is_string();
  // Another account's copy (one that was never signed out) never opens for this one.
  const bool own = usable && signedIn.ok() && signedIn.value() &&
                   *signedIn.value() == profileMap["userId"].get<std::string>();
  if (!own) co_return std::nullopt;
  co_return profileMap;
}

QCoro::Task<> MainLayoutCubit::_startOnline() {
  QPointer<MainLayoutCubit> self(this);
  std::optional<nlohmann::json> copy = co_await _storedProfileCopy();
  if (!self) co_return;
  HistoryLink& history = *_parts.history;
  if (copy) {
    // The projects are this computer's: they are listed now, whatever the service does with the
    // gate's requests; the profile's answer then synchronises them as usual.
    co_await history.initializeRepo(*copy);
    if (!self) co_return;
    _openedFromCopy = history.isRepoInitialized();
  }
  runGate();
  if (_openedFromCopy) co_await history.loadNonDeletedRecords();
}

void MainLayoutCubit::_updateWaiting() {
  const bool waiting = _openedFromCopy && (_consentBusy || _profileAsked);
  if (state().waitingForService == waiting) return;
  MainLayoutState next = state();
  next.waitingForService = waiting;
  emitState(next);
}

void MainLayoutCubit::runGate() {
  // Consent first (unless settled earlier in this run), then the profile gate.
  if (_parts.consent->state().isConsentProvided == true) {
    fetchProfileCompletionState();
  } else {
    _parts.consent->checkCookies();
  }
}

void MainLayoutCubit::_handleConnectivityChange(const nlohmann::json& kinds) {
  if (!isOnlineKinds(kinds)) {
    // Connection lost: once the user's store is open, the banner shows what waits to be sent.
    if (_parts.history->isRepoInitialized()) checkOfflineRecords();
    return;
  }
  // A restored connection offers to synchronise pending records.
  _offerSync();
}

QCoro::Task<> MainLayoutCubit::_offlineSync() {
  QPointer<MainLayoutCubit> self(this);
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
  if (profileMap.empty()) {
    // No copy of the profile here (a keyring that lasts one run, say), yet a user is signed in:
    // the services answered the sign-in whatever the connectivity check said. The account gate
    // asks them as an online start does, so the user's projects open.
    if (_parts.routing->state().isUserLoggedIn) {
      _gateWithoutConnectivity = true;
      runGate();
    }
    co_return;
  }
  HistoryLink& history = *_parts.history;
  co_await history.initializeRepo(profileMap);
  if (!self) co_return;
  co_await history.loadNonDeletedRecords();
  if (!self) co_return;
  co_await checkOfflineRecords();
}

QCoro::Task<> MainLayoutCubit::_startFromStoredProfile() {
  QPointer<MainLayoutCubit> self(this);
  std::optional<nlohmann::json> copy = co_await _storedProfileCopy();
  if (!self) co_return;
  if (!copy) {
    // Nothing here to open the projects with: only the profile's own retry can help.
    qCWarning(lcLayout)
        << "The service cannot be reached and no copy of this account's profile is stored";
    prompt(_prompts.profileLoadFailed);
    co_return;
  }
  nlohmann::json profileMap = std::move(*copy);
  prompt(_prompts.serviceUnreachable);
  const QString userId = QString::fromStdString(profileMap["userId"].get<std::string>());
  if (_historyUserId == userId) co_return;
  _historyUserId = userId;
  // The lists come from this computer's copy; the synchronisation after them fails while the
  // service cannot be reached and says so beside the lists, and a later one catches up.
  co_await _parts.history->openAndSync(std::move(profileMap));
}

QCoro::Task<> MainLayoutCubit::checkOfflineRecords() {
  QPointer<MainLayoutCubit> self(this);
  HistoryLink& history = *_parts.history;
  const bool pending = co_await history.hasUnSyncedRecords();
  if (!self || !pending) co_return;
  history.toggleBannerVisibilityStatus(true);
}

QCoro::Task<> MainLayoutCubit::_offerSync() {
  DriveHistoryCubit* found = _parts.syncHistory();
  if (!found) co_return;
  DriveHistoryCubit& history = *found;
  if (history.isSyncing() || !history.isRepoInitialized()) co_return;
  // Connected again: nothing waits for a connection any more.
  history.toggleBannerVisibilityStatus(false);
  if (_isSyncDialogShown) co_return;
  // Held while the store is read, so that a quick second reconnection offers nothing more.
  _isSyncDialogShown = true;
  QPointer<MainLayoutCubit> self(this);
  const auto pending = co_await history.loadUnSyncedRecords();
  if (!self) co_return;
  if (pending.empty() || history.isSyncing() || !_prompts.syncOffer) {
    _isSyncDialogShown = false;
    co_return;
  }
  _prompts.syncOffer();
}

void MainLayoutCubit::acceptSyncOffer() {
  _parts.logEvent(QStringLiteral("sync_data_with_server"));
  if (DriveHistoryCubit* history = _parts.syncHistory()) {
    history->syncWithServer();
  }
}

void MainLayoutCubit::syncOfferClosed() {
  _isSyncDialogShown = false;
}

void MainLayoutCubit::signOut() {
  _parts.routing->add(ClearAuthStatus{});
}

void MainLayoutCubit::listenForLostSession() {
  _parts.profile->listen(this, [this](const ProfileState& profile) {
    if (profile.is(ProfileState::Kind::UnAutherizedState) ||
        profile.is(ProfileState::Kind::UserLoggedOutState)) {
      signOut();
    }
  });
  _parts.consent->listen(this, [this](const CookieConsentState& consent) {
    // The consent holder's own listener takes the busy overlay down.
    if (consent.is(CookieConsentState::Kind::UnAuthorizeState)) signOut();
  });
  _parts.history->listenTokenExpired(this, [this] { signOut(); });
}

void MainLayoutCubit::clearBlocStates() {
  // The next user starts clean: profile, belt selection, design, service factor, consent and
  // history, in this order. Routing, width, results, forgotten-password and registration
  // holders keep their states.
  _parts.profile->add(ClearProfileEvent{});
  _parts.beltSelection->clearBeltSelection();
  _parts.design().clear();
  _parts.serviceFactor().clear();
  _parts.consent->clear();
  _parts.history->clear();
  _openedFromCopy = false;
  _profileAsked = false;
  _updateWaiting();
}

void MainLayoutCubit::watchAccountHolders() {
  _parts.profile->listen(this, [this](const ProfileState& profile) {
    using Kind = ProfileState::Kind;
    const bool answered = profile.is(Kind::ProfileLoadedState) ||
                          profile.is(Kind::ProfileLoadFailedState) ||
                          profile.is(Kind::UnAutherizedState);
    if (_profileAsked && answered) {
      // The gate's request has its answer, whatever it is.
      _profileAsked = false;
      if (profile.is(Kind::ProfileLoadedState) && profile.isProfileCompleted == true) {
        _openedFromCopy = false;
      }
      _updateWaiting();
    }
    if (profile.is(Kind::ProfileLoadedState)) {
      // Only the service's "no profile yet" answer offers creation: a new profile would get a
      // new store key and lock the user out of the saved projects.
      if (profile.isProfileCompleted == false) openProfileCreation();
      if (profile.isProfileCompleted == true && profile.profileMap) {
        openHistoryStore(*profile.profileMap);
      }
    } else if (profile.is(Kind::ProfileLoadFailedState)) {
      if (profile.serviceUnreachable) {
        _startFromStoredProfile();
      } else {
        prompt(_prompts.profileLoadFailed);
      }
    } else if (profile.is(Kind::ProfileApiFailedState) && !profile.requestMap) {
      // A sign-out the service did not confirm leaves everything as it was; say so.
      prompt(_prompts.signOutFailed);
    }
  });
  _parts.consent->listen(this, [this](const CookieConsentState& consent) {
    using Kind = CookieConsentState::Kind;
    const bool request = consent.is(Kind::CookieConsentCheckRequestedState) ||
                         consent.is(Kind::CookieConsentCreationRequestedState);
    if (request != _consentBusy) {
      _consentBusy = request;
      // With the projects listed already, the window stays usable while the service is asked.
      if (request && !_openedFromCopy) {
        _consentOverlay = true;
        _parts.loader->show();
      } else if (!request && _consentOverlay) {
        _consentOverlay = false;
        _parts.loader->hide();
      }
      _updateWaiting();
    }
    if (consent.is(Kind::CookieConsentProvidedState)) {
      if (state().onlineAtStart || _gateWithoutConnectivity) fetchProfileCompletionState();
    } else if (consent.is(Kind::ShowCookieConsentState)) {
      prompt(_prompts.cookieConsent);
    }
  });
}

void MainLayoutCubit::consentGiven() {
  if (state().onlineAtStart || _gateWithoutConnectivity) fetchProfileCompletionState();
}

void MainLayoutCubit::openHistoryStore(const ProfileMap& profile) {
  if (!profile.contains("userId") || !profile.contains("uniqueKey")) return;
  if (_historyUserId == profile.value("userId")) return;
  _historyUserId = profile.value("userId");
  nlohmann::json profileMap = nlohmann::json::object();
  for (auto it = profile.constBegin(); it != profile.constEnd(); ++it) {
    profileMap[it.key().toStdString()] = it.value().toStdString();
  }
  _parts.history->openAndSync(std::move(profileMap));
}

void MainLayoutCubit::fetchProfileCompletionState() {
  ProfileBloc& profile = *_parts.profile;
  const auto completed = profile.state().isProfileCompleted;
  if (!completed) {
    _profileAsked = true;
    // The projects listed from this computer's copy stay usable while the profile is asked for.
    profile.add(FetchUserProfileEvent{_openedFromCopy});
    _updateWaiting();
  } else if (*completed == false) {
    openProfileCreation();
  }
}

void MainLayoutCubit::openProfileCreation() {
  QTimer::singleShot(100, this, [this] {
    if (_prompts.profileCreationOpen && _prompts.profileCreationOpen()) return;
    _parts.logEvent(QStringLiteral("show_profile_completion_dialog"));
    prompt(_prompts.profileCreation);
  });
}

}  // namespace quorvel

// The work of a signed-in user's frame, without its widgets: the catalogue load, the consent and
// profile gate (online, after the projects opened from this account's stored profile copy, so
// that they never wait on the service) or, offline, the offline start; while it lives, the
// connection (offline banner, offer to synchronise) and every lost-session signal, which ends in
// the reset of the user's holders and the sign-in page. The frame shows what it asks for through
// its prompts.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/profile/repos/profile_repo.h"
#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

class AppRouter;
class BeltSelectionLink;
class CookieConsentCubit;
class DriveDesignCubit;
class DriveHistoryCubit;
class HistoryLink;
class PlatformChannels;
class ProfileBloc;
class RoutingBloc;
class SecureStorageProvider;
class ServiceFactorCubit;

// What the start tasks reach outside the application's holders, so that tests can stand in for
// them.
class MainLayoutServices {
 public:
  virtual ~MainLayoutServices() = default;
  // Opens the product catalogues with the stored catalogue key (worker thread); false when
  // they could not be opened.
  virtual bool loadBeltData(const std::string& key) = 0;
};

// What the holder works with. Every part is required: the holder's constructor throws
// std::invalid_argument naming the first one missing.
struct MainLayoutParts {
  PlatformChannels* channels = nullptr;  // connectivity and the secure store
  std::shared_ptr<MainLayoutServices> services;
  RoutingBloc* routing = nullptr;
  AppRouter* router = nullptr;
  ProfileBloc* profile = nullptr;
  CookieConsentCubit* consent = nullptr;
  HistoryLink* history = nullptr;
  // The history holder that offers pending records for synchronisation; found at each offer
  // (null while the application has none).
  std::function<DriveHistoryCubit*()> syncHistory;
  BeltSelectionLink* beltSelection = nullptr;
  // Found at the sign-out reset, not before: the application makes them at their first use.
  std::function<DriveDesignCubit&()> design;
  std::function<ServiceFactorCubit&()> serviceFactor;
  LoaderManager* loader = nullptr;  // the count behind the window's busy overlay
  std::function<void(const QString& name)> logEvent;
};

// The dialogs and messages the holder asks the frame for. Each may be missing.
struct MainLayoutPrompts {
  // The catalogues could not be opened.
  std::function<void()> catalogueLoadFailed;
  // The consent dialog; consent given there continues with consentGiven().
  std::function<void()> cookieConsent;
  // Whether a profile-creation dialog is open; one at a time.
  std::function<bool()> profileCreationOpen;
  // The profile-creation dialog; a profile created there continues with openHistoryStore().
  std::function<void()> profileCreation;
  // The profile could not be read; "OK" continues with fetchProfileCompletionState().
  std::function<void()> profileLoadFailed;
  // The service could not be reached for the profile: the projects open from this computer's
  // copy, and the user is told so.
  std::function<void()> serviceUnreachable;
  // The service did not confirm a sign-out.
  std::function<void()> signOutFailed;
  // The offer to synchronise pending records; "Sync" continues with acceptSyncOffer(), and
  // its closing, by either button, with syncOfferClosed().
  std::function<void()> syncOffer;
};

struct MainLayoutState {
  // The start-up online test's answer; true until it came, then never changed.
  bool onlineAtStart = true;
  // The catalogue load's outcome (true: opened); none while it runs.
  std::optional<bool> cataloguesLoaded;
  // The projects are shown from this computer's copy of the profile while a request of the
  // account gate (the consent check or the profile) has not been answered yet.
  bool waitingForService = false;

  bool operator==(const MainLayoutState&) const = default;
};

class MainLayoutCubit : public Cubit<MainLayoutState> {
 public:
  // Registers the listeners at once and queues the start tasks: the catalogue load, then the
  // online test with the gate (online) or the offline start. The gate never waits for the
  // catalogues.
  MainLayoutCubit(MainLayoutParts parts, MainLayoutPrompts prompts, QObject* parent = nullptr);
  ~MainLayoutCubit() override;

  // The profile-completion gate: asks for the profile while none is loaded; a profile known
  // incomplete offers its creation.
  void fetchProfileCompletionState();
  // The consent dialog's consent: the profile gate follows when the start was online.
  void consentGiven();
  // Opens the drive-history store of a complete profile, loads it and synchronises; once per
  // user in this frame.
  void openHistoryStore(const ProfileMap& profile);
  void acceptSyncOffer();
  void syncOfferClosed();
  bool isSyncDialogShown() const { return _isSyncDialogShown; }

 private:
  QCoro::Task<> loadCatalogues();
  // Online start: the projects open from the stored profile copy at once, then the gate runs;
  // nothing of it waits for the service.
  QCoro::Task<> _startOnline();
  // The stored profile copy when it is usable and the signed-in account's own; none otherwise.
  QCoro::Task<std::optional<nlohmann::json>> _storedProfileCopy();
  // Publishes whether the shown projects wait on the service's answer.
  void _updateWaiting();
  void runGate();
  void _handleConnectivityChange(const nlohmann::json& kinds);
  // Back online: offers to synchronise pending saved projects, one offer at a time.
  QCoro::Task<> _offerSync();
  // Offline start: the user's local history store from the stored profile map, then the
  // banner test.
  QCoro::Task<> _offlineSync();
  // The profile could not be fetched because the service cannot be reached: the user's store
  // opens from the stored profile copy, as offline, and the synchronisation that follows says
  // why it failed; without a stored copy of this account's profile the profile's failure is
  // shown as it is.
  QCoro::Task<> _startFromStoredProfile();
  // Shows the offline banner when records wait to be synchronised.
  QCoro::Task<> checkOfflineRecords();
  // Every lost-session signal of the profile, consent and history holders ends in sign-out.
  void listenForLostSession();
  void watchAccountHolders();
  void openProfileCreation();
  void signOut();
  void clearBlocStates();

  MainLayoutParts _parts;
  MainLayoutPrompts _prompts;
  std::unique_ptr<SecureStorageProvider> _secureStorage;
  std::shared_ptr<void> _connectivitySubscription;
  bool _isSyncDialogShown = false;
  QString _historyUserId;  // the user whose history store this frame opened
  // The last connectivity report delivered; an equal one after it is not delivered again.
  std::optional<nlohmann::json> _lastConnectivityReport;
  bool _consentBusy = false;     // a consent request is on its way
  bool _consentOverlay = false;  // the busy overlay counted up for it
  bool _profileAsked = false;    // the gate's profile request has not been answered yet
  // The projects were opened from the stored profile copy and the profile has not confirmed them
  // yet: the gate's requests leave the window usable.
  bool _openedFromCopy = false;
  // The account gate runs although the connectivity check said offline: the services answered
  // the sign-in, and no copy of the profile was stored to open the projects with.
  bool _gateWithoutConnectivity = false;
};

}  // namespace quorvel

// The frame of a signed-in user's pages: the rail on the left, the page to its right, the
// footer below. Each frame created runs the after-sign-in start tasks and, while it lives,
// watches the connection and turns a lost session into the sign-in page.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "quorvel/profile/repos/profile_repo.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shell/widgets/shell_context.h"

class QVBoxLayout;

namespace quorvel {

class MainNavigationRail;

// What the frame's start tasks reach outside the shell, so that tests can stand in for them.
class MainLayoutServices {
 public:
  virtual ~MainLayoutServices() = default;
  // Opens the product catalogues with the stored catalogue key (worker thread); false when
  // they could not be opened.
  virtual bool loadBeltData(const std::string& key) = 0;
};

class MainLayoutView : public QWidget {
  Q_OBJECT

 public:
  // `services` null: the belt data facade of the application state.
  MainLayoutView(const ShellContext& shell, const QString& title, QWidget* page,
                 std::shared_ptr<MainLayoutServices> services = nullptr, QWidget* parent = nullptr);
  ~MainLayoutView() override;

  // Swaps the page area without a transition; the old page is deleted.
  void setPage(QWidget* page);
  QWidget* page() const { return _page; }
  const QString& title() const { return _title; }

  // The start-up online test's answer; true until it came.
  bool onlineAtStart() const { return _onlineAtStart; }
  MainNavigationRail* rail() const { return _rail; }

 signals:
  // The catalogue load ended (true: opened).
  void catalogueLoadFinished(bool loaded);

 private:
  QCoro::Task<> loadCatalogues();
  void runGate(bool online);
  void _handleConnectivityChange(const nlohmann::json& kinds);
  // Back online: offers to synchronise pending saved projects, one dialog at a time.
  QCoro::Task<> _offerSync();
  void clearBlocStates();
  // Accounts: the consent and profile gate after sign-in.
  void watchAccountHolders();
  void fetchProfileCompletionState();
  // Opens the user's drive-history store from a complete profile, loads it and synchronises;
  // once per user in this frame.
  void openHistoryStore(const ProfileMap& profile);
  void openProfileCreation();
  void showProfileLoadError();

  // Offline start: the user's local history store from the stored profile map, then the
  // banner test.
  QCoro::Task<> _offlineSync();
  // Shows the offline banner when records wait to be synchronised.
  QCoro::Task<> checkOfflineRecords();
  // Every lost-session signal of the profile, consent and history holders ends in sign-out.
  void listenForLostSession();
  void signOut();

  ShellContext _shell;
  QString _title;
  std::shared_ptr<MainLayoutServices> _services;
  std::unique_ptr<SecureStorageProvider> _secureStorage;
  std::shared_ptr<void> _connectivitySubscription;
  bool _onlineAtStart = true;
  bool _isSyncDialogShown = false;
  QString _historyUserId;  // the user whose history store this frame opened
  // The last connectivity report delivered; an equal one after it is not delivered again.
  std::optional<nlohmann::json> _lastConnectivityReport;
  bool _consentBusy = false;  // the busy overlay counted up for a consent request
  QVBoxLayout* _pageArea;
  QPointer<QWidget> _page;
  MainNavigationRail* _rail;
};

// The frame of the terms of use and privacy notice for a signed-out user: the rail in
// restricted mode and the sign-in footer; no start tasks.
class RestrictedAccessLayoutView : public QWidget {
  Q_OBJECT

 public:
  RestrictedAccessLayoutView(const ShellContext& shell, const QString& title, QWidget* page,
                             QWidget* parent = nullptr);
  QWidget* page() const { return _page; }

 private:
  QWidget* _page;
};

// The message shown when the catalogues cannot be opened.
inline constexpr const char* kCatalogueLoadFailedTitle = "Catalogues not loaded";
inline constexpr const char* kCatalogueLoadFailedMessage =
    "The product catalogues could not be opened. Log out and log in again to fetch the "
    "catalogue key.";

// The message when the service did not confirm a sign-out (the user stays signed in).
inline constexpr const char* kSignOutFailedMessage =
    "You could not be logged out. Please try again.";

// The message when the profile could not be read (any failure but "no profile yet"); "OK"
// tries again.
inline constexpr const char* kProfileLoadFailedMessage =
    "Your profile could not be loaded. Press OK to try again.";

}  // namespace quorvel

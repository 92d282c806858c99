// The frame of a signed-in user's pages: the rail on the left, the page to its right, the
// footer below. Each frame created has its own start-up holder, which runs the after-sign-in
// start tasks and, while the frame lives, watches the connection and turns a lost session into
// the sign-in page; the frame shows the dialogs and messages the holder asks for.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "quorvel/layouts/state/main_layout_cubit.h"
#include "quorvel/shell/widgets/shell_context.h"

class QLabel;
class QVBoxLayout;

namespace quorvel {

class MainNavigationRail;

class MainLayoutView : public QWidget {
  Q_OBJECT

 public:
  // `services` null: the belt data facade of the providers.
  MainLayoutView(const ShellContext& shell, const QString& title, QWidget* page,
                 std::shared_ptr<MainLayoutServices> services = nullptr, QWidget* parent = nullptr);
  ~MainLayoutView() override;

  // Swaps the page area without a transition; the old page is deleted.
  void setPage(QWidget* page);
  QWidget* page() const { return _page; }
  const QString& title() const { return _title; }

  // The start-up online test's answer; true until it came.
  bool onlineAtStart() const { return _holder->state().onlineAtStart; }
  MainNavigationRail* rail() const { return _rail; }
  MainLayoutCubit& holder() const { return *_holder; }

 signals:
  // The catalogue load ended (true: opened).
  void catalogueLoadFinished(bool loaded);

 private:
  MainLayoutPrompts prompts();
  void openCookieConsent();
  void openProfileCreation();
  void showProfileLoadError();
  void offerSync();

  ShellContext _shell;
  QString _title;
  std::unique_ptr<MainLayoutCubit> _holder;
  bool _cataloguesReported = false;
  QVBoxLayout* _pageArea;
  QLabel* _waitingNotice;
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

// The profile could not be fetched because the service cannot be reached: the projects open from
// this computer's copy.
inline constexpr const char* kServiceUnreachableTitle = "Service not reachable";
inline constexpr const char* kServiceUnreachableMessage =
    "The service cannot be reached. Your projects are shown from this computer's copy; changes "
    "you make are kept here and synchronised once the service can be reached again.";

// Said above the page while the projects are shown from this computer's copy and the service
// has not answered the start's request yet.
inline constexpr const char* kServiceNotAnsweredMessage =
    "The service has not answered yet. Your projects are shown from this computer's copy; "
    "changes you make are kept here and synchronised once the service answers.";

}  // namespace quorvel

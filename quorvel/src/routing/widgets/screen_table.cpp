#include "routing/widgets/screen_table.h"

#include "authentication/widgets/login_screen.h"
#include "landing/widgets/landing_page.h"
#include "profile/widgets/profile_screen.h"
#include "routing/widgets/router_view.h"
#include "user/widgets/registration_screen.h"

namespace quorvel {

void registerScreens(RouterView& view) {
  view.setScreen(Routes::landing,
                 [](const ShellContext& s, const QString&) { return new LandingPage(s); });
  // Accounts: sign-in, registration and the profile need the application state.
  view.setScreen(Routes::login, [](const ShellContext& s, const QString&) -> QWidget* {
    return s.appState ? new LoginScreen(s, *s.appState) : new QWidget();
  });
  view.setScreen(Routes::registration, [](const ShellContext& s, const QString&) -> QWidget* {
    return s.appState ? new RegistrationScreen(s, *s.appState) : new QWidget();
  });
  view.setScreen(Routes::profile, [](const ShellContext& s, const QString&) -> QWidget* {
    return s.appState ? new ProfileScreen(s, *s.appState) : new QWidget();
  });
}

}  // namespace quorvel

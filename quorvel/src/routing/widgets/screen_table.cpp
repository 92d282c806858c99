#include "routing/widgets/screen_table.h"

#include "landing/widgets/landing_page.h"
#include "routing/widgets/router_view.h"
// Help and legal pages.
#include "documents/widgets/cookie_policy_screen.h"
#include "documents/widgets/help_screen.h"
#include "documents/widgets/privacy_notice_screen.h"
#include "documents/widgets/terms_of_use_screen.h"
#include "shared/widgets/app_assets.h"

namespace quorvel {

namespace {

// Help and legal pages: the links they follow.
LegalLinks legalLinks(const ShellContext& s) {
  LegalLinks links;
  links.channels = s.channels;
  links.logScreenView = s.logScreenView;
  AppRouter* router = s.router;
  links.pushRoute = [router](const QString& route) {
    if (!router) return;
    pushRoute(*router,
              route == QLatin1String("termsOfUse") ? Routes::termsOfUse : Routes::privacyNotice);
  };
  return links;
}

void registerDocumentScreens(RouterView& view) {
  view.setScreen(Routes::help, [](const ShellContext& s, const QString&) {
    return new HelpScreen(HelpScope{s.channels, assetFolder()});
  });
  const auto terms = [](const ShellContext& s, const QString&) {
    return new TermsOfUseScreen(legalLinks(s));
  };
  view.setScreen(Routes::termsOfUse, terms);
  view.setScreen(Routes::termsOfCondition, terms);
  const auto privacy = [](const ShellContext& s, const QString&) {
    static const AppLocalizationsEn english;
    return new PrivacyNoticeScreen(english, legalLinks(s));
  };
  view.setScreen(Routes::privacyNotice, privacy);
  view.setScreen(Routes::privacyPolicy, privacy);
  view.setScreen(Routes::cookiePolicy,
                 [](const ShellContext&, const QString&) { return new CookiePolicyScreen(); });
}

}  // namespace

void registerScreens(RouterView& view) {
  view.setScreen(Routes::landing,
                 [](const ShellContext& s, const QString&) { return new LandingPage(s); });
  registerDocumentScreens(view);
}

}  // namespace quorvel

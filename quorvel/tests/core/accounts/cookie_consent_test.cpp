// The cookie-consent check and store against the local emulator, with the check's pause
// replaced so that nothing waits for the clock.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "core/accounts/identity_fixture.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"

namespace quorvel_test {
namespace {

using quorvel::CookieConsentCubit;
using quorvel::CookieConsentRepo;
using quorvel::CookieConsentState;
using quorvel::testing::waitUntil;
using ConsentKind = CookieConsentState::Kind;

class CookieConsentTest : public IdentityTest {
 protected:
  CookieConsentTest()
      : cubit(repo, [this]() -> QCoro::Task<> {
          // The pause comes after the answer and before the outcome.
          pausedIn.push_back(cubit.state().kind);
          co_return;
        }) {}
  bool settled() {
    return waitUntil([&] {
      return !cubit.state().is(ConsentKind::CookieConsentCheckRequestedState) &&
             !cubit.state().is(ConsentKind::CookieConsentCreationRequestedState);
    });
  }
  CookieConsentRepo repo{*vyrd};
  CookieConsentCubit cubit;
  std::vector<ConsentKind> pausedIn;
};

TEST_F(CookieConsentTest, NoConsentShowsTheDialogThenTheChoiceIsStoredAndFound) {
  registerUser("ck@example.com");
  signIn("ck@example.com");
  cubit.checkCookies();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(cubit.state().is(ConsentKind::ShowCookieConsentState));
  EXPECT_EQ(pausedIn, std::vector<ConsentKind>{ConsentKind::CookieConsentCheckRequestedState});

  cubit.showCookieSettings();
  cubit.toggleGoogleTagManagerSelection(true);
  EXPECT_TRUE(cubit.state().isSettingsDisplayed);
  const auto s = cubit.state();
  cubit.createCookies(s.isGoogleAnalyticsEnabled, s.isGoogleGeneralEnabled,
                      s.isGoogleTagMangerEnabled);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(cubit.state().is(ConsentKind::CookieConsentCreatedState));
  EXPECT_EQ(cubit.state().isConsentProvided, true);
  EXPECT_EQ(repo.document.cookieText(),
            "GoogleAnalytics=off; GoogleGeneral=off; GoogleTagManager=on");

  // The next user of this machine is checked afresh; the first finds the stored choice.
  cubit.clear();
  EXPECT_FALSE(cubit.state().isConsentProvided);
  cubit.checkCookies();
  ASSERT_TRUE(settled());
  ASSERT_TRUE(cubit.state().is(ConsentKind::CookieConsentProvidedState));
  EXPECT_FALSE(cubit.state().isGoogleAnalyticsEnabled);
  EXPECT_TRUE(cubit.state().isGoogleTagMangerEnabled);
  EXPECT_EQ(cubit.state().isConsentProvided, true);
}

TEST_F(CookieConsentTest, FailedCheckCountsAsNotProvidedAndALostSessionSignsOut) {
  registerUser("cf@example.com");
  signIn("cf@example.com");
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 10}});
  cubit.checkCookies();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(cubit.state().is(ConsentKind::CookieConsentProvidedState));
  EXPECT_EQ(cubit.state().isConsentProvided, false);

  // A failed store still closes the dialog.
  cubit.createCookies(true, true, true);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(cubit.state().is(ConsentKind::CookieConsentCreatedState));
  EXPECT_EQ(repo.document.cookieText(), "");
  emulator.clearFaults();

  emulator.setFaults({{"unauthorizedOnCall", 1}});
  cubit.checkCookies();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(cubit.state().is(ConsentKind::UnAuthorizeState));
}

TEST(CookieStoreTest, WritesReplaceByNameAndPastExpiriesRemove) {
  quorvel::CookieStore store;
  const QDateTime now = QDateTime::currentDateTime();
  const QString later = CookieConsentRepo::formatExpiry(now.addDays(90));
  const QString past = CookieConsentRepo::formatExpiry(QDateTime::fromMSecsSinceEpoch(0));
  store.write("A=on; expires=" + later + "; path=/", now);
  store.write("B=off; expires=" + later + "; path=/", now);
  store.write("A=off; expires=" + later + "; path=/", now);
  EXPECT_EQ(store.cookieText(), "B=off; A=off");
  store.write("B=; expires=" + past + "; path=/", now);
  EXPECT_EQ(store.cookieText(), "A=off");
}

}  // namespace
}  // namespace quorvel_test

// The main frame as the coordinator after sign-in: the offline start from the stored profile
// map, the offline banner on lost connections, and every lost-session signal ending on the
// sign-in page with the user's holders reset in their order.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>

#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "support/held_proxy.h"
#include "support/main_layout_fakes.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel {
namespace {

inline constexpr const char* kStatusChannel = "quorvel/connectivity_status";

using testing::FakeBeltSelection;
using testing::FakeHistory;

struct MainLayoutTest : testing::ShellFixture {
  std::vector<std::string> journal;
  std::unique_ptr<AppState> state;
  std::unique_ptr<SecureStorageProvider> secure;
  std::unique_ptr<AppRouter> router;
  LayoutCubit layout;
  ProviderScope providers;
  std::unique_ptr<ProfileRepo> profileRepo;
  std::unique_ptr<CookieConsentRepo> consentRepo;
  FakeHistory* history = nullptr;
  ToastManager toasts;
  std::unique_ptr<MainLayoutView> frame;
  // Set before SetUp: the profile and consent services accept and do not answer until the test
  // lets `relay` go on.
  bool heldService = false;
  std::unique_ptr<quorvel_test::HeldProxy> relay;
  std::unique_ptr<vyrd::VYRD> heldVyrd;

  void SetUp() override {
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    state = makeAppState(true);
    secure = std::make_unique<SecureStorageProvider>(channels);
    router = std::make_unique<AppRouter>(state->routingBloc(), *secure, "/dashboard");
    state->routingBloc().add(UpdateAuthStatus{});
    ASSERT_TRUE(testing::waitUntil([&] { return state->routingBloc().state().isUserLoggedIn; }));

    providers.add(Provider<BeltDataFacade>::existing(state->quorvaneBeltData()));
    vyrd::VYRD* identity = &state->vyrd();
    if (heldService) {
      // In front of the state's service address, which refuses once the relay lets go.
      relay = std::make_unique<quorvel_test::HeldProxy>(9);
      relay->hold();
      vyrd::Configuration configuration = vyrd::Configuration::forIdentityBase(
          relay->url("/identity"), state->vyrd().configuration().appClientId,
          state->vyrd().configuration().corporateRootPem);
      heldVyrd = std::make_unique<vyrd::VYRD>(state->vyrd().store(), configuration);
      identity = heldVyrd.get();
    }
    profileRepo = std::make_unique<ProfileRepo>(*identity);
    consentRepo = std::make_unique<CookieConsentRepo>(*identity);
    providers.add(Provider<ProfileBloc>::owning(
        std::make_unique<ProfileBloc>(*profileRepo, state->loader())));
    providers.add(
        Provider<BeltSelectionLink>::owning(std::make_unique<FakeBeltSelection>(journal)));
    auto& beltData = state->quorvaneBeltDataSdkProvider();
    providers.add(Provider<DriveDesignCubit>::owning(std::make_unique<DriveDesignCubit>(beltData)));
    providers.add(
        Provider<ServiceFactorCubit>::owning(std::make_unique<ServiceFactorCubit>(beltData)));
    auto noPause = []() -> QCoro::Task<> { co_return; };
    providers.add(Provider<CookieConsentCubit>::owning(
        std::make_unique<CookieConsentCubit>(*consentRepo, noPause)));
    auto fake = std::make_unique<FakeHistory>(journal);
    history = fake.get();
    providers.add(Provider<HistoryLink>::owning(std::move(fake)));
  }

  void TearDown() override {
    frame.reset();
    testing::drainEvents();
    // The state's repositories end their work before the state goes.
    awaitAccountGate();
  }

  // The frame's account gate reads through the state's repositories off the UI thread (the
  // secure store answers on this thread, so keep serving it); waits until its consent check has
  // answered.
  void awaitAccountGate() {
    testing::waitUntil(
        [&] {
          using Kind = CookieConsentState::Kind;
          const CookieConsentState& consent = providers.get<CookieConsentCubit>().state();
          return !consent.is(Kind::CookieConsentCheckRequestedState) &&
                 !consent.is(Kind::CookieConsentCreationRequestedState) &&
                 QThreadPool::globalInstance()->activeThreadCount() == 0;
        },
        60000);
    testing::drainEvents();
  }

  ShellContext shell() {
    ShellContext context;
    context.router = router.get();
    context.routing = &state->routingBloc();
    context.layout = &layout;
    context.channels = &channels;
    context.providers = &providers;
    context.toasts = &toasts;
    context.loader = &state->loader();
    return context;
  }

  // Builds the frame and lets its start tasks (catalogues, online test, gate) finish.
  void openFrame() {
    frame = std::make_unique<MainLayoutView>(shell(), "title", new QWidget());
    bool catalogues = false;
    QObject::connect(frame.get(), &MainLayoutView::catalogueLoadFinished,
                     [&catalogues](bool) { catalogues = true; });
    ASSERT_TRUE(testing::waitUntil([&] { return catalogues; }));
    // A gate still asking would answer a session the test ends afterwards as well.
    awaitAccountGate();
  }

  void report(const nlohmann::json& kinds) {
    channels.sendEvent(kStatusChannel, kinds);
    testing::drainEvents();
  }
};

TEST_F(MainLayoutTest, OfflineStartOpensTheStoredHistoryAndShowsTheBannerForPendingRecords) {
  struct Case {
    const char* name;
    std::optional<std::string> storedMap;
    bool pending;
    bool opened;
    bool banner;
  };
  const std::string map = R"({"userId":"u-1","uniqueKey":"k-1","dimension":"Inches"})";
  const Case cases[] = {
      {"no stored map", std::nullopt, true, false, false},
      {"empty stored map", "{}", true, false, false},
      {"stored map, records pending", map, true, true, true},
      {"stored map, nothing pending", map, false, true, false},
      {"stored map is not an object", "[1,2]", true, false, false},
      {"stored map is not JSON", "{userId", true, false, false},
  };
  connectionKinds = nlohmann::json::array({"none"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage.entries.erase("qvel_collection:profile_map_key");
    if (c.storedMap) storage.entries["qvel_collection:profile_map_key"] = *c.storedMap;
    history->reset();
    history->pending = c.pending;
    openFrame();
    EXPECT_FALSE(frame->onlineAtStart());
    EXPECT_EQ(history->initialized, c.opened);
    if (c.opened) {
      ASSERT_EQ(history->openedWith.size(), 1u);
      EXPECT_EQ(history->openedWith.front(), nlohmann::json::parse(map));
      EXPECT_EQ(history->listings, 1);
    } else {
      EXPECT_TRUE(history->openedWith.empty());
    }
    EXPECT_EQ(history->banner, c.banner);
    frame.reset();
  }
}

struct MainLayoutHeldServiceTest : MainLayoutTest {
  MainLayoutHeldServiceTest() { heldService = true; }
  void TearDown() override {
    if (relay) relay->fail();
    MainLayoutTest::TearDown();
  }
};

// Signed in before, started while the service accepts the start's requests and does not answer:
// the projects are listed from this account's copy at once, the window stays usable (no busy
// overlay over it), and the frame says in words that the service has not answered; once the
// request ends unanswered, the words go and the start carries on as against a service that
// cannot be reached.
TEST_F(MainLayoutHeldServiceTest, TheFrameSaysTheServiceHasNotAnsweredWhileTheProjectsShow) {
  storage.entries["qvel_collection:profile_map_key"] = R"({"userId":"u-1","uniqueKey":"k-1"})";
  storage.entries["qvel_collection:user_id"] = "u-1";
  // A signed-in session whose access token is still valid: the start's requests go out to the
  // service instead of ending the session before they are sent.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  storage.entries["qvel_collection:access_token"] = "access-token";
  storage.entries["qvel_collection:refresh_token"] = "refresh-token";
  storage.entries["qvel_collection:auth_time"] = std::to_string(now);
  storage.entries["qvel_collection:auth_expires"] = std::to_string(now + 24 * 3600);
  frame = std::make_unique<MainLayoutView>(shell(), "title", new QWidget());
  frame->resize(1280, 720);
  frame->show();
  ASSERT_TRUE(testing::waitUntil([&] { return relay->waiting() > 0 && history->listings > 0; }));
  testing::drainEvents();
  auto* notice = frame->findChild<QLabel*>("service_not_answered_notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), QString::fromUtf8(kServiceNotAnsweredMessage));
  ASSERT_EQ(history->openedWith.size(), 1u);
  EXPECT_EQ(history->openedWith.front()["userId"], "u-1");
  EXPECT_EQ(state->loader().activeCount(), 0) << "no busy overlay over the window";

  relay->fail();
  ASSERT_TRUE(testing::waitUntil([&] { return !history->openedAndSynced.empty(); }, 60000));
  testing::drainEvents();
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(state->loader().activeCount(), 0);
}

TEST_F(MainLayoutTest, OnlineStartOpensNothingOffline) {
  storage.entries["qvel_collection:profile_map_key"] = R"({"userId":"u-1","uniqueKey":"k-1"})";
  history->pending = true;
  openFrame();
  EXPECT_TRUE(frame->onlineAtStart());
  EXPECT_TRUE(history->openedWith.empty());
  EXPECT_FALSE(history->banner);
}

TEST_F(MainLayoutTest, ALostConnectionShowsTheBannerOnlyOnceTheStoreIsOpen) {
  openFrame();
  history->pending = true;
  // Before the user's store is open a lost connection changes nothing.
  report(nlohmann::json::array({"none"}));
  EXPECT_EQ(history->unsyncedReads, 0);
  EXPECT_FALSE(history->banner);

  history->initialized = true;
  report(nlohmann::json::array({"wifi"}));
  report(nlohmann::json::array({"none"}));
  EXPECT_EQ(history->unsyncedReads, 1);
  EXPECT_TRUE(history->banner);
  // The same report again is not delivered.
  report(nlohmann::json::array({"none"}));
  EXPECT_EQ(history->unsyncedReads, 1);

  // Nothing pending: no banner.
  history->banner = false;
  history->pending = false;
  report(nlohmann::json::array({"wifi"}));
  report(nlohmann::json::array({"none"}));
  EXPECT_EQ(history->unsyncedReads, 2);
  EXPECT_FALSE(history->banner);
}

TEST_F(MainLayoutTest, EveryLostSessionEndsOnTheSignInPageWithTheHoldersResetInOrder) {
  struct Source {
    const char* name;
    std::function<void(MainLayoutTest&)> signal;
    // The holder that signalled is still delivering that state when the reset reaches it:
    // its reset is delivered right after (its listeners hear the states in order).
    const char* signalling = nullptr;
  };
  const Source sources[] = {
      {"profile: unauthorised",
       [](MainLayoutTest& t) { t.providers.get<ProfileBloc>().add(UnAuthorisedAccessEvent{}); },
       "profile"},
      {"cookie consent: unauthorised",
       [](MainLayoutTest& t) {
         // A stored user without a usable session: the consent check is refused.
         t.storage.entries["qvel_collection:user_id"] = "u-1";
         t.providers.get<CookieConsentCubit>().checkCookies();
       },
       "consent"},
      {"drive history: token expired", [](MainLayoutTest& t) { t.history->expireToken(); }},
  };
  const std::vector<std::string> inOrder = {"profile", "beltSelection", "design", "serviceFactor",
                                            "consent", "history",       "route:/"};
  connectionKinds = nlohmann::json::array({"none"});
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    *signedIn = true;
    state->routingBloc().add(UpdateAuthStatus{});
    ASSERT_TRUE(testing::waitUntil([&] { return state->routingBloc().state().isUserLoggedIn; }));
    router->go("/dashboard");
    openFrame();

    // Every holder holds something of this user.
    auto& profile = providers.get<ProfileBloc>();
    auto& design = providers.get<DriveDesignCubit>();
    auto& factor = providers.get<ServiceFactorCubit>();
    auto& consent = providers.get<CookieConsentCubit>();
    profile.add(FirstNameChangedEvent{"Ann"});
    consent.toggleGoogleAnalyticsSelection(true);
    testing::ResetJournal resets(journal, profile, design, factor, consent, *router);
    journal.clear();

    source.signal(*this);
    ASSERT_TRUE(testing::waitUntil([&] { return router->current().route == Routes::login; }))
        << ::testing::PrintToString(journal);
    testing::drainEvents();
    resets.stop();
    EXPECT_EQ(journal, testing::ResetJournal::expected(inOrder, source.signalling));
    EXPECT_FALSE(state->routingBloc().state().isUserLoggedIn);
    EXPECT_FALSE(*signedIn);
    EXPECT_EQ(profile.state().firstName, "");
    EXPECT_FALSE(consent.state().isGoogleAnalyticsEnabled);
    frame.reset();
    testing::drainEvents();
  }
}

}  // namespace
}  // namespace quorvel

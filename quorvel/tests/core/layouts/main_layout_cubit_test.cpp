// The signed-in frame's start-up holder without widgets, over the real account holders against
// the emulator: consent before the profile gate, the profile-completion offer and the user's
// store opened once, the offline start, the offer to synchronise when the connection returns,
// every lost session ending in the reset and the sign-in route, one catalogue load, and the
// offer to synchronise over the real history holder (its service answering nothing).
#include "quorvel/layouts/state/main_layout_cubit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <mutex>

#include <qcoro/qcorotask.h>

#include "core/accounts/identity_fixture.h"
#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/state/drive_history_link.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "quorvel/shell/state/routing_bloc.h"
#include "support/belt_session.h"
#include "support/held_proxy.h"
#include "support/main_layout_fakes.h"
#include "support/silent_service_port.h"
#include "vyrd/vyrd.h"
#include "zelq/zelq.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// The host's channels with the connectivity stream a test reports into.
class HostChannels : public testing::FakePlatformChannels {
 public:
  std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) override {
    if (channel != "quorvel/connectivity_status") return std::make_shared<int>(0);
    auto handler = std::make_shared<EventHandler>(std::move(onEvent));
    _status = handler;
    return handler;
  }
  void report(const nlohmann::json& kinds) {
    if (auto handler = _status.lock()) (*handler)(kinds);
  }

 private:
  std::weak_ptr<EventHandler> _status;
};

using testing::FakeBeltSelection;
using testing::FakeHistory;
using testing::Journal;

class CountingCatalogues : public MainLayoutServices {
 public:
  bool loadBeltData(const std::string& key) override {
    std::lock_guard lock(_mutex);
    keys.push_back(key);
    return opens;
  }
  std::vector<std::string> loads() {
    std::lock_guard lock(_mutex);
    return keys;
  }
  bool opens = true;

 private:
  std::mutex _mutex;
  std::vector<std::string> keys;
};

class FakeSession : public SessionGateway {
 public:
  QCoro::Task<bool> isSignedIn() override { co_return signedIn; }
  QCoro::Task<void> clearSession() override {
    signedIn = false;
    co_return;
  }
  bool signedIn = true;
};

class MainLayoutCubitTest : public quorvel_test::IdentityTest {
 protected:
  // `throughRelays`: the frame's profile and consent requests reach the service through relays
  // the test can hold.
  explicit MainLayoutCubitTest(bool throughRelays = false)
      : ownFrameVyrd(throughRelays ? relayedVyrd() : nullptr),
        frameVyrd(ownFrameVyrd ? ownFrameVyrd.get() : vyrd.get()) {
    channels.setHandler(kConnectivityChannel, [this](const std::string&, const nlohmann::json&) {
      return testing::success(connectionKinds);
    });
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    storage.entries["qvel_collection:ec"] = "catalogue-key";
    router = std::make_unique<AppRouter>(routing, secure, "/dashboard");
    routing.add(UpdateAuthStatus{});
    EXPECT_TRUE(waitUntil([&] { return routing.state().isUserLoggedIn; }));
  }
  void TearDown() override {
    holder.reset();
    EXPECT_TRUE(waitUntil([&] { return !profile.isBusy() && !consentBusy(); }));
    IdentityTest::TearDown();
  }

  bool consentBusy() const {
    using Kind = CookieConsentState::Kind;
    return consent.state().is(Kind::CookieConsentCheckRequestedState) ||
           consent.state().is(Kind::CookieConsentCreationRequestedState);
  }

  MainLayoutParts parts() {
    MainLayoutParts p;
    p.channels = &channels;
    p.services = catalogues;
    p.routing = &routing;
    p.router = router.get();
    p.profile = &profile;
    p.consent = &consent;
    p.history = &history;
    p.beltSelection = &selection;
    // No history holder offers synchronisation here; the offer is tested over the real one.
    p.syncHistory = [] { return nullptr; };
    p.design = [this]() -> DriveDesignCubit& { return design; };
    p.serviceFactor = [this]() -> ServiceFactorCubit& { return factor; };
    p.loader = &loader;
    p.logEvent = [this](const QString& name) { events << name; };
    return p;
  }

  MainLayoutPrompts prompts() {
    MainLayoutPrompts p;
    p.catalogueLoadFailed = [this] { prompted.push_back("catalogueLoadFailed"); };
    p.cookieConsent = [this] { prompted.push_back("cookieConsent"); };
    p.profileCreationOpen = [this] { return profileCreationOpen; };
    p.profileCreation = [this] {
      prompted.push_back("profileCreation");
      profileCreationOpen = true;
    };
    p.profileLoadFailed = [this] { prompted.push_back("profileLoadFailed"); };
    p.serviceUnreachable = [this] { prompted.push_back("serviceUnreachable"); };
    p.signOutFailed = [this] { prompted.push_back("signOutFailed"); };
    p.syncOffer = [this] { prompted.push_back("syncOffer"); };
    return p;
  }

  std::size_t connectivityQuestions() const {
    return static_cast<std::size_t>(
        std::count_if(channels.calls.begin(), channels.calls.end(),
                      [](const auto& call) { return call.channel == kConnectivityChannel; }));
  }

  // A new frame's holder; returns once its start tasks have come to rest.
  void start() {
    const std::size_t asked = connectivityQuestions();
    holder = std::make_unique<MainLayoutCubit>(parts(), prompts());
    ASSERT_TRUE(waitUntil([&] {
      return holder->state().cataloguesLoaded.has_value() && connectivityQuestions() > asked;
    }));
    // The answer, and the gate it starts.
    testing::drainEvents();
    ASSERT_TRUE(waitUntil([&] { return !consentBusy() && !profile.isBusy(); }));
    testing::drainEvents();
  }

  void signedInUser(const std::string& email) {
    registerUser(email);
    signIn(email);
  }
  void report(const nlohmann::json& kinds) {
    channels.report(kinds);
    testing::drainEvents();
  }
  std::size_t count(const std::string& prompt) const {
    return static_cast<std::size_t>(std::count(prompted.begin(), prompted.end(), prompt));
  }

  // The identity SDK of the sign-in, but the profile and consent services behind the relays.
  std::unique_ptr<vyrd::VYRD> relayedVyrd() {
    auto configuration = vyrd::Configuration::forIdentityBase(
        emulator.identityUrl(), quorvel_test::kAppClientId, readPem());
    const auto via = [](const quorvel_test::HeldProxy& relay) {
      return vyrd::Configuration::forIdentityBase(relay.url("/identity/"),
                                                  quorvel_test::kAppClientId, "");
    };
    configuration.profileManagementServiceUrl = via(profileRelay).profileManagementServiceUrl;
    configuration.consentOptionManagementServiceUrl =
        via(consentRelay).consentOptionManagementServiceUrl;
    configuration.userConsentManagementServiceUrl =
        via(consentRelay).userConsentManagementServiceUrl;
    return std::make_unique<vyrd::VYRD>(store, configuration);
  }

  quorvel_test::HeldProxy profileRelay{emulator.port()};
  quorvel_test::HeldProxy consentRelay{emulator.port()};
  std::unique_ptr<vyrd::VYRD> ownFrameVyrd;
  vyrd::VYRD* frameVyrd;
  HostChannels channels;
  testing::FakeSecureStorage storage{channels};
  nlohmann::json connectionKinds = nlohmann::json::array({"ethernet"});
  RouterLoadingNotifier loading{true};
  FakeSession* session = new FakeSession();
  RoutingBloc routing{std::unique_ptr<SessionGateway>(session), loading};
  SecureStorageProvider secure{channels};
  std::unique_ptr<AppRouter> router;
  ProfileRepo profileRepo{*frameVyrd};
  LoaderManager loader;
  ProfileBloc profile{profileRepo, loader};
  CookieConsentRepo consentRepo{*frameVyrd};
  CookieConsentCubit consent{consentRepo, []() -> QCoro::Task<> { co_return; }};
  QuorvaneBeltDataSdkProvider beltData{testing::sampleBeltData()};
  DriveDesignCubit design{beltData};
  ServiceFactorCubit factor{beltData};
  Journal journal;
  FakeHistory history{journal};
  FakeBeltSelection selection{journal};
  std::shared_ptr<CountingCatalogues> catalogues = std::make_shared<CountingCatalogues>();
  QStringList events;
  Journal prompted;
  bool profileCreationOpen = false;
  std::unique_ptr<MainLayoutCubit> holder;
};

TEST_F(MainLayoutCubitTest, ConsentComesBeforeTheProfileGateWhichOffersCreationOnce) {
  signedInUser("gate@example.com");
  std::vector<CookieConsentState::Kind> consentKinds;
  consent.listen(nullptr, [&](const CookieConsentState& s) { consentKinds.push_back(s.kind); });
  start();
  // Consent not given yet: the dialog is asked for and the profile is not requested.
  EXPECT_EQ(prompted, Journal{"cookieConsent"});
  EXPECT_FALSE(profile.state().isProfileCompleted.has_value());
  EXPECT_EQ(loader.activeCount(), 0) << "the busy overlay of the consent check is down again";

  // Consent given in the dialog: the profile gate finds no profile and offers its creation.
  consent.createCookies(true, false, false);
  ASSERT_TRUE(waitUntil([&] { return !consentBusy(); }));
  holder->consentGiven();
  ASSERT_TRUE(waitUntil([&] { return count("profileCreation") == 1; }));
  EXPECT_EQ(profile.state().isProfileCompleted, false);
  EXPECT_EQ(events, QStringList{"show_profile_completion_dialog"});

  // The created profile opens the user's store once.
  profile.add(
      CreateProfileEvent{"Ada", "Lovelace", "Acme", "Engineer", "Millimetre", "Kilowatts", "Lbs"});
  ASSERT_TRUE(
      waitUntil([&] { return profile.state().is(ProfileState::Kind::ProfileCreatedState); }));
  const ProfileMap created = *profile.state().profileMap;
  holder->openHistoryStore(created);
  holder->openHistoryStore(created);
  ASSERT_EQ(history.openedAndSynced.size(), 1u);
  EXPECT_EQ(history.openedAndSynced.front()["uniqueKey"], created.value("uniqueKey").toStdString());
  EXPECT_EQ(count("profileCreation"), 1u);

  // The next frame of this run: consent settled, profile complete; no check, no request, no
  // offer.
  const std::size_t consentStates = consentKinds.size();
  prompted.clear();
  start();
  EXPECT_EQ(consentKinds.size(), consentStates);
  EXPECT_TRUE(prompted.empty()) << ::testing::PrintToString(prompted);
  EXPECT_EQ(events.size(), 1);
}

TEST_F(MainLayoutCubitTest, ALoadedCompleteProfileOpensTheStoreOnlyWithItsIds) {
  struct Case {
    const char* name;
    ProfileMap map;
    bool opened;
  };
  const Case cases[] = {
      {"complete", {{"userId", "u-1"}, {"uniqueKey", "k-1"}, {"dimension", "Inches"}}, true},
      {"no store key", {{"userId", "u-2"}, {"dimension", "Inches"}}, false},
      {"no user", {{"uniqueKey", "k-3"}}, false},
      {"the same user again", {{"userId", "u-1"}, {"uniqueKey", "k-1"}}, false},
      {"another user", {{"userId", "u-4"}, {"uniqueKey", "k-4"}}, true},
  };
  connectionKinds = nlohmann::json::array({"none"});
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = history.openedAndSynced.size();
    holder->openHistoryStore(c.map);
    ASSERT_EQ(history.openedAndSynced.size(), before + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(history.openedAndSynced.back()["userId"], c.map.value("userId").toStdString());
    }
  }
}

TEST_F(MainLayoutCubitTest, OfflineStartOpensTheStoredStoreWithoutTheAccountGate) {
  struct Case {
    const char* name;
    std::optional<std::string> storedMap;
    bool pending;
    bool opened;
    bool banner;
  };
  const std::string map = R"({"userId":"u-1","uniqueKey":"k-1"})";
  // Without a stored map the account gate runs: see the test after this one.
  const Case cases[] = {
      {"stored map, records pending", map, true, true, true},
      {"stored map, nothing pending", map, false, true, false},
      {"stored map is not JSON", "{userId", true, false, false},
  };
  connectionKinds = nlohmann::json::array({"none"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage.entries.erase("qvel_collection:profile_map_key");
    if (c.storedMap) storage.entries["qvel_collection:profile_map_key"] = *c.storedMap;
    history.initialized = history.banner = false;
    history.openedWith.clear();
    history.pending = c.pending;
    start();
    EXPECT_FALSE(holder->state().onlineAtStart);
    EXPECT_EQ(history.initialized, c.opened);
    EXPECT_EQ(history.banner, c.banner);
    // Neither a consent check nor a profile request.
    EXPECT_TRUE(consent.state().is(CookieConsentState::Kind::CookieConsentState));
    EXPECT_FALSE(profile.state().isProfileCompleted.has_value());
    EXPECT_TRUE(prompted.empty());
  }
}

// A start whose connectivity check fails while the services answer: a signed-in user without a
// copy of the profile in the keyring (one that lasts a single run) goes through the account gate
// as online, so the projects open after the sign-in.
TEST_F(MainLayoutCubitTest, ASignedInOfflineStartWithoutAStoredProfileRunsTheAccountGate) {
  signedInUser("offline-start@example.com");
  storage.entries.erase("qvel_collection:profile_map_key");
  connectionKinds = nlohmann::json::array({"none"});
  start();
  EXPECT_FALSE(holder->state().onlineAtStart);
  EXPECT_FALSE(history.initialized) << "no stored map to open the store with";
  ASSERT_TRUE(waitUntil([&] { return count("cookieConsent") == 1; }));
  consent.createCookies(true, false, false);
  ASSERT_TRUE(waitUntil([&] { return !consentBusy(); }));
  holder->consentGiven();
  // The profile is asked for: the service has none yet, so its creation is offered.
  ASSERT_TRUE(waitUntil([&] { return count("profileCreation") == 1; }));
  EXPECT_EQ(profile.state().isProfileCompleted, false);
}

// Signed in before, started while the connection is up but the service cannot serve the
// profile: for a failure to reach it (a refused connection, a 5xx) the projects open from the
// stored profile copy and the user is told; a refusal of another kind, or no stored copy, keeps
// the profile's own retry.
TEST_F(MainLayoutCubitTest, AServiceThatCannotBeReachedOpensTheProjectsFromTheStoredProfile) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    bool storedCopy;
    bool opened;
  };
  const std::string map = R"({"userId":"u-1","uniqueKey":"k-1","dimension":"Inches"})";
  const auto status = [this](int code) {
    return [this, code] {
      emulator.setFaults(
          {{"serverErrorStatus", code}, {"serverErrorCount", 1000}, {"pathContains", "profiles"}});
    };
  };
  // The refused connection comes last: it stops the emulator.
  const Case cases[] = {
      {"the service answers 503", status(503), true, true},
      {"the service answers 502", status(502), true, true},
      {"the service refuses the request (403)", status(403), true, false},
      {"503 without a stored copy", status(503), false, false},
      {"the connection is refused", [this] { ASSERT_EQ(emulator.stop(), 0); }, true, true},
  };
  signedInUser("unreachable@example.com");
  // The copy is the signed-in account's.
  storage.entries["qvel_collection:user_id"] = "u-1";
  consent.createCookies(true, false, false);
  ASSERT_TRUE(waitUntil([&] { return !consentBusy(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.reset();
    profile.add(ClearProfileEvent{});
    testing::drainEvents();
    history.reset();
    prompted.clear();
    storage.entries.erase("qvel_collection:profile_map_key");
    if (c.storedCopy) storage.entries["qvel_collection:profile_map_key"] = map;
    c.fault();
    start();
    ASSERT_TRUE(waitUntil([&] { return !prompted.empty(); }));
    testing::drainEvents();
    EXPECT_TRUE(holder->state().onlineAtStart);
    if (c.opened) {
      EXPECT_EQ(prompted, Journal{"serviceUnreachable"});
      ASSERT_EQ(history.openedAndSynced.size(), 1u);
      EXPECT_EQ(history.openedAndSynced.front(), nlohmann::json::parse(map));
    } else {
      EXPECT_EQ(prompted, Journal{"profileLoadFailed"});
      EXPECT_TRUE(history.openedAndSynced.empty());
    }
    if (emulator.running()) emulator.clearFaults();
  }
}

// The frame's profile and consent requests pass through relays that a test holds: a service
// that accepts the connection and does not answer, for as long as the test needs.
class MainLayoutHeldServiceTest : public MainLayoutCubitTest {
 protected:
  MainLayoutHeldServiceTest() : MainLayoutCubitTest(true) {}
  void TearDown() override {
    profileRelay.release();
    consentRelay.release();
    MainLayoutCubitTest::TearDown();
  }
};

// Signed in before, started while the service accepts the start's requests and does not answer
// them: the projects open at once from this account's copy of its profile, the window stays
// usable (no busy overlay) and the frame says the service has not answered; the answer, when it
// comes, carries on as a start does, and a request that fails ends as it does without the wait.
TEST_F(MainLayoutHeldServiceTest, TheProjectsOpenFromThisAccountsCopyWhileTheServiceDoesNotAnswer) {
  enum class Held { consent, profile };
  enum class End { answers, fails };
  struct Case {
    const char* name;
    Held held;
    End end;
    bool ownCopy;  // the stored copy is the signed-in account's
    Journal prompts;
  };
  const Case cases[] = {
      {"the profile is held, then answered", Held::profile, End::answers, true, {}},
      {"the profile is held, then reset unanswered",
       Held::profile,
       End::fails,
       true,
       {"serviceUnreachable"}},
      {"the consent check is held, then answered", Held::consent, End::answers, true, {}},
      {"the consent check is held, then reset unanswered", Held::consent, End::fails, true, {}},
      {"another account's copy waits for the profile", Held::profile, End::answers, false, {}},
  };
  signedInUser("held.start@example.com");
  consent.createCookies(true, false, false);
  ASSERT_TRUE(waitUntil([&] { return !consentBusy(); }));
  profile.add(
      CreateProfileEvent{"Ada", "Lovelace", "Acme", "Engineer", "Millimetre", "Kilowatts", "Lbs"});
  ASSERT_TRUE(
      waitUntil([&] { return profile.state().is(ProfileState::Kind::ProfileCreatedState); }));
  nlohmann::json copy = nlohmann::json::object();
  const ProfileMap created = *profile.state().profileMap;
  for (auto it = created.constBegin(); it != created.constEnd(); ++it) {
    copy[it.key().toStdString()] = it.value().toStdString();
  }
  const std::string userId = profileRepo.storedSession().userId.value_or("");
  ASSERT_FALSE(userId.empty());
  ASSERT_EQ(copy["userId"], userId);
  storage.entries["qvel_collection:user_id"] = userId;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.reset();
    profile.add(ClearProfileEvent{});
    if (c.held == Held::consent) consent.clear();
    testing::drainEvents();
    history.reset();
    prompted.clear();
    nlohmann::json stored = copy;
    if (!c.ownCopy) stored["userId"] = "another-account";
    storage.entries["qvel_collection:profile_map_key"] = stored.dump();
    quorvel_test::HeldProxy& relay = c.held == Held::profile ? profileRelay : consentRelay;
    relay.hold();

    holder = std::make_unique<MainLayoutCubit>(parts(), prompts());
    ASSERT_TRUE(waitUntil([&] { return relay.waiting() > 0; }));
    ASSERT_TRUE(waitUntil([&] { return !c.ownCopy || history.listings > 0; }));
    testing::drainEvents();
    // Held: nothing of the service has answered.
    EXPECT_TRUE(prompted.empty()) << ::testing::PrintToString(prompted);
    EXPECT_TRUE(history.openedAndSynced.empty());
    if (c.ownCopy) {
      ASSERT_EQ(history.openedWith.size(), 1u);
      EXPECT_EQ(history.openedWith.front(), copy);
      EXPECT_TRUE(holder->state().waitingForService);
      EXPECT_EQ(loader.activeCount(), 0) << "the window stays usable while the service is asked";
    } else {
      EXPECT_TRUE(history.openedWith.empty()) << "another account's projects never open";
      EXPECT_FALSE(holder->state().waitingForService);
      EXPECT_EQ(loader.activeCount(), 1) << "nothing is listed: the wait is shown as before";
    }

    if (c.end == End::answers) {
      relay.release();
    } else {
      relay.fail();
    }
    ASSERT_TRUE(waitUntil([&] { return !history.openedAndSynced.empty(); }));
    testing::drainEvents();
    EXPECT_EQ(prompted, c.prompts);
    ASSERT_EQ(history.openedAndSynced.size(), 1u);
    EXPECT_EQ(history.openedAndSynced.front()["userId"], userId);
    EXPECT_FALSE(holder->state().waitingForService);
    EXPECT_EQ(loader.activeCount(), 0);
  }
}

TEST_F(MainLayoutCubitTest, EveryLostSessionResetsTheUsersHoldersInOrderAndSignsOut) {
  struct Source {
    const char* name;
    std::function<void()> signal;
    // The holder that signalled hears its reset after the state it is delivering.
    const char* signalling = nullptr;
  };
  const Source sources[] = {
      {"profile: unauthorised", [this] { profile.add(UnAuthorisedAccessEvent{}); }, "profile"},
      {"cookie consent: unauthorised",
       [this] {
         emulator.setFaults({{"unauthorizedOnCall", 1}});
         consent.checkCookies();
       },
       "consent"},
      {"drive history: token expired", [this] { history.expireToken(); }},
      {"the user's confirmed sign-out", [this] { profile.add(LogoutUserEvent{}); }, "profile"},
  };
  const Journal inOrder = {"profile", "beltSelection", "design", "serviceFactor",
                           "consent", "history",       "route:/"};
  signedInUser("lost@example.com");
  connectionKinds = nlohmann::json::array({"none"});
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    session->signedIn = true;
    routing.add(UpdateAuthStatus{});
    ASSERT_TRUE(waitUntil([&] { return routing.state().isUserLoggedIn; }));
    router->go("/dashboard");
    start();
    profile.add(FirstNameChangedEvent{"Ann"});
    consent.toggleGoogleAnalyticsSelection(true);
    testing::ResetJournal resets(journal, profile, design, factor, consent, *router);
    journal.clear();

    source.signal();
    ASSERT_TRUE(waitUntil([&] { return router->current().route == Routes::login; }))
        << ::testing::PrintToString(journal);
    testing::drainEvents();
    resets.stop();
    emulator.clearFaults();
    EXPECT_EQ(journal, testing::ResetJournal::expected(inOrder, source.signalling));
    EXPECT_FALSE(routing.state().isUserLoggedIn);
    EXPECT_EQ(profile.state().firstName, "");
    EXPECT_FALSE(consent.state().isGoogleAnalyticsEnabled);
  }
}

TEST_F(MainLayoutCubitTest, EachFrameLoadsTheCataloguesOnceWithTheStoredKey) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    bool opens;
    Journal loads;
    bool loaded;
  };
  const Case cases[] = {
      {"stored key, opened", "catalogue-key", true, {"catalogue-key"}, true},
      {"stored key, not opened", "wrong-key", false, {"wrong-key"}, false},
      {"no key stored", std::nullopt, true, {}, false},
  };
  connectionKinds = nlohmann::json::array({"none"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage.entries.erase("qvel_collection:ec");
    if (c.key) storage.entries["qvel_collection:ec"] = *c.key;
    catalogues = std::make_shared<CountingCatalogues>();
    catalogues->opens = c.opens;
    prompted.clear();
    start();
    // Connection changes and the gate never load them again.
    report({"wifi"});
    report({"none"});
    EXPECT_EQ(catalogues->loads(), c.loads);
    EXPECT_EQ(holder->state().cataloguesLoaded, c.loaded);
    EXPECT_EQ(count("catalogueLoadFailed"), c.loaded ? 0u : 1u);
  }
}

// Every part is required: a frame composed without one fails at once, naming it, and nothing
// of it starts.
TEST_F(MainLayoutCubitTest, AMissingPartFailsTheHolderNamingThePart) {
  struct Case {
    const char* part;
    std::function<void(MainLayoutParts&)> drop;
  };
  const Case cases[] = {
      {"channels", [](MainLayoutParts& p) { p.channels = nullptr; }},
      {"services", [](MainLayoutParts& p) { p.services.reset(); }},
      {"routing", [](MainLayoutParts& p) { p.routing = nullptr; }},
      {"router", [](MainLayoutParts& p) { p.router = nullptr; }},
      {"profile", [](MainLayoutParts& p) { p.profile = nullptr; }},
      {"consent", [](MainLayoutParts& p) { p.consent = nullptr; }},
      {"history", [](MainLayoutParts& p) { p.history = nullptr; }},
      {"syncHistory", [](MainLayoutParts& p) { p.syncHistory = nullptr; }},
      {"beltSelection", [](MainLayoutParts& p) { p.beltSelection = nullptr; }},
      {"design", [](MainLayoutParts& p) { p.design = nullptr; }},
      {"serviceFactor", [](MainLayoutParts& p) { p.serviceFactor = nullptr; }},
      {"loader", [](MainLayoutParts& p) { p.loader = nullptr; }},
      {"logEvent", [](MainLayoutParts& p) { p.logEvent = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    MainLayoutParts broken = parts();
    c.drop(broken);
    try {
      MainLayoutCubit composed(std::move(broken), prompts());
      ADD_FAILURE() << "composed without " << c.part;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(std::string("'") + c.part + "'"), std::string::npos)
          << error.what();
    }
  }
  testing::drainEvents();
  EXPECT_TRUE(catalogues->loads().empty());
  EXPECT_TRUE(prompted.empty());
}

// The offer to synchronise over the application's own history holder and link, with a local
// store and a history service that answers nothing until the test releases it, and then drops
// the connection.
class MainLayoutSyncOfferTest : public ::testing::Test {
 protected:
  MainLayoutSyncOfferTest() {
    channels.setHandler(kConnectivityChannel, [](const std::string&, const nlohmann::json&) {
      return testing::success(nlohmann::json::array({"none"}));
    });
    storage.entries["qvel_collection:ec"] = "catalogue-key";
    quorvel_test::storeSignedInSession(*sdkStore);
    Database::registerAdapters(database);
    const std::string root = readRoot();
    appState = std::make_unique<AppState>(
        std::make_unique<vyrd::VYRD>(
            sdkStore,
            vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity/", "client", root)),
        std::make_unique<zelq::ZELQ>(sdkStore, zelq::Configuration{"client", service.url(), root}),
        BeltDataFacade::create(""));
    appState->init();
    appState->initDriveHistory([this]() -> object_store::Database& { return database; });

    router = std::make_unique<AppRouter>(appState->routingBloc(), secure, "/dashboard");
    MainLayoutParts parts;
    parts.channels = &channels;
    parts.services = std::make_shared<CountingCatalogues>();
    parts.routing = &appState->routingBloc();
    parts.router = router.get();
    parts.profile = &appState->profileBloc();
    parts.consent = &appState->cookieConsentCubit();
    parts.history = &appState->historyLink();
    parts.syncHistory = [this] { return &history(); };
    parts.beltSelection = &selection;
    parts.design = [this]() -> DriveDesignCubit& { return design; };
    parts.serviceFactor = [this]() -> ServiceFactorCubit& { return factor; };
    parts.loader = &loader;
    parts.logEvent = [this](const QString& name) { events << name; };
    MainLayoutPrompts prompts;
    prompts.syncOffer = [this] { ++offers; };
    holder = std::make_unique<MainLayoutCubit>(std::move(parts), std::move(prompts));
    EXPECT_TRUE(waitUntil([&] { return holder->state().onlineAtStart == false; }));
    testing::drainEvents();
  }
  ~MainLayoutSyncOfferTest() override {
    service.release();
    holder.reset();
    waitUntil([&] { return !history().isSyncing(); });
    waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    testing::drainEvents();
  }

  static std::string readRoot() {
    QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }
  DriveHistoryCubit& history() { return appState->driveHistoryCubit(); }
  void report(const nlohmann::json& kinds) {
    channels.report(kinds);
    testing::drainEvents();
  }

  HostChannels channels;
  testing::FakeSecureStorage storage{channels};
  QTemporaryDir folder;
  object_store::Database database{folder.path().toStdString()};
  std::shared_ptr<quorvel_test::FakeStore> sdkStore = std::make_shared<quorvel_test::FakeStore>();
  quorvel_test::SilentServicePort service;
  std::unique_ptr<AppState> appState;
  SecureStorageProvider secure{channels};
  std::unique_ptr<AppRouter> router;
  Journal journal;
  FakeBeltSelection selection{journal};
  QuorvaneBeltDataSdkProvider beltData{testing::sampleBeltData()};
  DriveDesignCubit design{beltData};
  ServiceFactorCubit factor{beltData};
  LoaderManager loader;
  QStringList events;
  int offers = 0;
  std::unique_ptr<MainLayoutCubit> holder;
};

TEST_F(MainLayoutSyncOfferTest, TheReturningConnectionOffersPendingRecordsOneOfferAtATime) {
  // Not before the store belongs to a user.
  report({"wifi"});
  EXPECT_EQ(offers, 0);

  history().initializeRepo({{"userId", "u-1"}, {"uniqueKey", quorvel_test::urlSafeKeyText('s')}});
  report({"none"});
  report({"wifi"});
  ASSERT_TRUE(waitUntil([&] { return !holder->isSyncDialogShown(); }));
  EXPECT_EQ(offers, 0) << "nothing pending";

  quorvel_test::await(
      appState->driveHistoryRepo().saveNewRecord(std::nullopt, quorvel_test::sampleEntity("x")));
  // Lost: the banner shows what waits to be sent.
  report({"none"});
  ASSERT_TRUE(waitUntil([&] { return history().state().shouldShowOfflineBanner; }));
  EXPECT_EQ(offers, 0) << "still offline";

  // Back, twice in quick succession: the banner goes and one offer is made.
  report({"wifi"});
  report({"ethernet"});
  EXPECT_FALSE(history().state().shouldShowOfflineBanner);
  ASSERT_TRUE(waitUntil([&] { return offers == 1; }));
  testing::drainEvents();
  EXPECT_EQ(offers, 1);
  EXPECT_TRUE(holder->isSyncDialogShown());

  // The synchronisation waits on the silent service until the test releases it below.
  holder->acceptSyncOffer();
  holder->syncOfferClosed();
  EXPECT_TRUE(history().isSyncing());
  EXPECT_EQ(events, QStringList{"sync_data_with_server"});
  // While the synchronisation runs, no offer.
  report({"none"});
  report({"wifi"});
  EXPECT_TRUE(history().isSyncing());
  EXPECT_EQ(offers, 1);
  EXPECT_FALSE(holder->isSyncDialogShown());

  // The synchronisation fails (the service drops its connection); the record is still pending,
  // so the next reconnection offers again, and an equal report after it is not delivered.
  service.release();
  ASSERT_TRUE(waitUntil([&] { return !history().isSyncing(); }));
  testing::drainEvents();
  EXPECT_EQ(offers, 1) << "the reports made while it ran offer nothing afterwards";
  report({"none"});
  report({"wifi"});
  ASSERT_TRUE(waitUntil([&] { return offers == 2; }));
  holder->syncOfferClosed();
  report({"wifi"});
  testing::drainEvents();
  EXPECT_EQ(offers, 2);
}

}  // namespace
}  // namespace quorvel

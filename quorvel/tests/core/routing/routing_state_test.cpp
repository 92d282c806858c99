// The routing holder's rules, the router's redirects with the first-start flag, width classes
// and the start-up sequence over a fake secure store.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "core/event_loop_wait.h"
#include "core/fake_platform_channels.h"
#include "object_store/database.h"
#include "quorvel/app/state/start_up.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/layout_cubit.h"
#include "quorvel/shell/state/routing_bloc.h"

namespace quorvel {
namespace {

using testing::FakePlatformChannels;
using testing::FakeSecureStorage;
using testing::waitUntil;

class RoutingSession : public SessionGateway {
 public:
  bool signedIn = false;
  bool failRead = false;
  int clears = 0;
  QCoro::Task<bool> isSignedIn() override {
    if (failRead) throw std::runtime_error("store unreachable");
    co_return signedIn;
  }
  QCoro::Task<void> clearSession() override {
    ++clears;
    signedIn = false;
    co_return;
  }
};

struct RoutingFixture : ::testing::Test {
  RouterLoadingNotifier loading{true};
  RoutingSession* session = new RoutingSession();
  RoutingBloc bloc{std::unique_ptr<SessionGateway>(session), loading};
  std::vector<RoutingState> states;
  void SetUp() override {
    bloc.listen(nullptr, [this](const RoutingState& s) { states.push_back(s); });
  }
  void settle() {
    ASSERT_TRUE(waitUntil([this] { return !bloc.isBusy(); }));
  }
};

TEST_F(RoutingFixture, SelectKeepsTheIndexWhenTheRouteHasNone) {
  bloc.add(Select{2, Routes::help});
  bloc.add(Select{std::nullopt, Routes::login});
  settle();
  EXPECT_EQ(bloc.state().loggedOutIndex, 2);
  EXPECT_EQ(bloc.state().route, Routes::login);
}

TEST_F(RoutingFixture, UpdateAuthStatusReadsTheSessionAndEndsLoading) {
  session->signedIn = true;
  bloc.add(UpdateAuthStatus{});
  settle();
  EXPECT_TRUE(bloc.state().isUserLoggedIn);
  EXPECT_FALSE(loading.isLoading());
}

TEST_F(RoutingFixture, AFailedSessionReadStillEndsLoading) {
  session->failRead = true;
  bloc.add(UpdateAuthStatus{});
  settle();
  EXPECT_FALSE(loading.isLoading()) << "route protection would stay off";
  EXPECT_FALSE(bloc.state().isUserLoggedIn);
}

TEST_F(RoutingFixture, ASecondClearEmitsNothingUntilTheNextUpdate) {
  session->signedIn = true;
  bloc.add(UpdateAuthStatus{});
  bloc.add(ClearAuthStatus{});
  bloc.add(ClearAuthStatus{});
  settle();
  int cleared = 0;
  for (const auto& s : states) cleared += s.isClearedAuthState() ? 1 : 0;
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(session->clears, 2);
  EXPECT_FALSE(bloc.state().isUserLoggedIn);
  bloc.add(UpdateAuthStatus{});
  bloc.add(ClearAuthStatus{});
  settle();
  cleared = 0;
  for (const auto& s : states) cleared += s.isClearedAuthState() ? 1 : 0;
  EXPECT_EQ(cleared, 2);
}

struct RouterFixture : RoutingFixture {
  FakePlatformChannels channels;
  FakeSecureStorage storage{channels};
  SecureStorageProvider secure{channels};
};

TEST_F(RouterFixture, FirstStartLeadsToLandingAndThePassIsRemembered) {
  AppRouter router(bloc, secure, "/dashboard");
  bool done = false;
  auto init = [&]() -> QCoro::Task<> {
    co_await router.initialize();
    done = true;
  };
  init();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(router.currentLocation(), "/landing");
  // Legal pages stay reachable before the landing page was passed.
  router.go("/termsOfUse");
  EXPECT_EQ(router.currentLocation(), "/termsOfUse");

  bool stored = false;
  auto pass = [&]() -> QCoro::Task<> {
    auto result = co_await router.updateIsFirstTimeUserFlag();
    stored = result.ok();
  };
  pass();
  ASSERT_TRUE(waitUntil([&] { return stored; }));
  EXPECT_EQ(storage.entries.at("qvel_collection:isFirstTimeUser"), "true");

  // A later start never shows the landing page again.
  AppRouter later(bloc, secure, "/landing");
  done = false;
  auto initLater = [&]() -> QCoro::Task<> {
    co_await later.initialize();
    done = true;
  };
  initLater();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(later.isFirstTimeUser());
  EXPECT_EQ(later.currentLocation(), "/");
}

TEST_F(RouterFixture, ProtectionFollowsTheSessionCheck) {
  storage.entries["qvel_collection:isFirstTimeUser"] = "true";
  AppRouter router(bloc, secure, "/");
  // While the check runs nothing protected is redirected.
  router.go("/dashboard/driveDesign");
  EXPECT_EQ(router.currentLocation(), "/dashboard/driveDesign");
  bloc.add(UpdateAuthStatus{});  // signed out
  settle();
  EXPECT_EQ(router.currentLocation(), "/");
  session->signedIn = true;
  bloc.add(UpdateAuthStatus{});
  settle();
  EXPECT_EQ(router.currentLocation(), "/dashboard");
  goToRoute(router, Routes::help);
  settle();
  EXPECT_EQ(router.currentLocation(), "/help");
  EXPECT_EQ(bloc.state().loggedOutIndex, 2);
  pushRoute(router, Routes::savedBeltResults, {{"id", "42"}});
  EXPECT_EQ(router.currentLocation(), "/dashboard/beltResult/42");
  EXPECT_EQ(router.current().pathParameters.value("id"), "42");
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.currentLocation(), "/help");
}

TEST(LayoutCubitTest, WidthClassBoundariesBelongToTheSmallerClass) {
  struct Case {
    double width;
    LayoutState expected;
  };
  const Case cases[] = {
      {0, {false, false, false, true}},       {768, {false, false, false, true}},
      {768.5, {true, false, false, false}},   {992, {true, false, false, false}},
      {993, {false, true, false, false}},     {1200, {false, true, false, false}},
      {1200.01, {false, false, true, false}}, {3000, {false, false, true, false}},
  };
  LayoutCubit cubit;
  for (const Case& c : cases) {
    cubit.calcScreen(c.width);
    EXPECT_EQ(cubit.state(), c.expected) << c.width;
  }
}

// The cipher a box file names in its meta table.
std::string boxCipher(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = 'cipher'", -1, &st, nullptr);
  std::string cipher;
  if (sqlite3_step(st) == SQLITE_ROW) {
    cipher.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                  static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return cipher;
}

struct StartUpFixture : ::testing::Test {
  FakePlatformChannels channels;
  FakeSecureStorage storage{channels};
  FlavorConfig flavors;
  std::vector<std::string> steps;
  std::unique_ptr<AppState> started;
  void SetUp() override {
    channels.setHandler(kWindowSizeChannel, [](const std::string&, const nlohmann::json&) {
      return testing::success();
    });
    flavors = Flavor::flavorConfig();
  }
  // Runs start-up; gives the error text, empty on success.
  std::string run() {
    // One object store per process: every start-up of the suite shares this folder.
    static QTemporaryDir folder;
    StartUpOptions options;
    options.flavors = &flavors;
    options.documentsFolder = folder.filePath("Documents").toStdString();
    options.preferencesFile = folder.filePath("analytics.json").toStdString();
    // No collector answers here.
    options.serviceBaseUrl = "https://127.0.0.1:9/";
    options.onStep = [this](const std::string& s) { steps.push_back(s); };
    std::string error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
      try {
        started = co_await runStartUp(channels, options);
        EXPECT_TRUE(started != nullptr);
      } catch (const std::exception& e) {
        error = e.what();
      }
      done = true;
    };
    body();
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return error;
  }
};

TEST_F(StartUpFixture, StepsRunInOrderAndTheFlavourChangeWipesTheStore) {
  storage.entries["qvel_collection:appClientId"] = "an-older-client";
  storage.entries["qvel_collection:ec"] = "catalogue-key";
  storage.entries["qvel_collection:isFirstTimeUser"] = "true";
  EXPECT_EQ(run(), "");
  const std::vector<std::string> expected = {
      "flavour",     "objectStore", "eventsBox",   "logger",   "minWindowSize",   "environment",
      "secureStore", "credentials", "identitySdk", "beltData", "driveHistorySdk", "appState"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(storage.entries.count("qvel_collection:ec"), 0u);
  EXPECT_EQ(storage.entries.count("qvel_collection:isFirstTimeUser"), 0u);
  EXPECT_EQ(storage.entries.at("qvel_collection:appClientId"), flavors.active().at("appClientId"));
  // The usage-event queue's key is read before anything else, and kept through the wipe.
  ASSERT_GE(channels.calls.size(), 3u);
  EXPECT_EQ(channels.calls[0].method, "read");
  EXPECT_EQ(channels.calls[0].arguments.at("key"), "qvel_collection:app_events_key");
  EXPECT_EQ(channels.calls[1].method, "write");
  EXPECT_EQ(channels.calls[2].method, "setMinWindowSize");
  EXPECT_EQ(channels.calls[2].arguments.at("width"), 360.0);
  EXPECT_EQ(storage.entries.count("qvel_collection:app_events_key"), 1u);
}

TEST_F(StartUpFixture, TheStateHoldsTheFacadesTheDesignMembersAndTheLogger) {
  ASSERT_EQ(run(), "");
  ASSERT_TRUE(started);
  // The usage events' box lives in the object store of the given documents folder.
  const auto& store = object_store::Database::instance();
  EXPECT_TRUE(store.isBoxOpen(AppEventsLogger::kEventsBox));
  EXPECT_TRUE(std::filesystem::exists(store.boxPath(AppEventsLogger::kEventsBox)));
  // It holds the user id and the screens visited: sealed, with its key in the secure store.
  EXPECT_EQ(storage.entries.count("qvel_collection:app_events_key"), 1u);
  EXPECT_EQ(boxCipher(store.boxPath(AppEventsLogger::kEventsBox)), "aes-256-gcm");
  // The state owns the logger start-up made; it takes events until the state goes.
  started->logger().logEvent("start_up_checked").waitForFinished();
  // The drive-history facade follows the service base the module was given.
  EXPECT_EQ(started->zelq().configuration().applicationManagementServiceUrl,
            "https://127.0.0.1:9/drive-history");
  // The design adapter shares the belt data facade the main frame loads catalogues into.
  EXPECT_TRUE(
      started->quorvaneBeltDataSdkProvider().sharesLibraryWith(started->quorvaneBeltData()));
  (void)started->driveDesignSpecRepo();
  // Every member is set once.
  EXPECT_THROW(started->init(), std::logic_error);
}

TEST_F(StartUpFixture, AnUnknownDriveHistoryEnvironmentStopsStartUpBeforeTheState) {
  flavors.flavors[flavors.qvelEnv]["zelqEnv"] = "Prod";
  EXPECT_NE(run().find("Incorrect environment passed."), std::string::npos);
  EXPECT_EQ(steps.back(), "driveHistorySdk");
  EXPECT_FALSE(started);
}

TEST_F(StartUpFixture, AScreenSmallerThanTheMinimumWindowStillStarts) {
  channels.setHandler(kWindowSizeChannel, [](const std::string&, const nlohmann::json&) {
    return testing::error("bad_arguments",
                          "The minimum size is larger than the screen (640 x 360)");
  });
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(started);
  EXPECT_EQ(steps.back(), "appState");
}

TEST_F(StartUpFixture, AFailingStepStopsStartUp) {
  flavors.flavors[flavors.qvelEnv].erase("sk");
  const std::string error = run();
  EXPECT_NE(error, "");
  EXPECT_EQ(steps.back(), "environment");
  // Nothing is written after the failing step: only the usage-event queue's key, before it.
  EXPECT_EQ(storage.entries.size(), 1u) << "nothing is written after the failing step";
  EXPECT_EQ(storage.entries.count("qvel_collection:app_events_key"), 1u);
}

}  // namespace
}  // namespace quorvel

// The dashboard and the belt selection as the router shows them: the route table builds them
// from the root's holders, and their buttons move along the design road's routes. Composing the
// table without a holder or repository a route's screen is built from fails, naming the route and
// the part, unless the root says it leaves that part out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <stdexcept>

#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_selection/widgets/belt_selection_screen.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/dashboard/widgets/dashboard_screen.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/routing/models/left_out_parts.h"
#include "quorvel/routing/state/design_road_cubit.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/user/state/forgot_password_cubit.h"
#include "quorvel/user/state/registration_bloc.h"
#include "support/belt_session.h"
#include "support/main_layout_fakes.h"
#include "support/ui_harness.h"
#include "vyrd/vyrd.h"
#include "zelq/zelq.h"

namespace quorvel {
namespace {

// The screens have no meta-object of their own: found by name, then cast.
template <typename T>
T* screenIn(QWidget* root, const char* name) {
  return dynamic_cast<T*>(root->findChild<QWidget*>(QString::fromLatin1(name)));
}

using testing::waitUntil;

class SignedIn : public SessionGateway {
 public:
  QCoro::Task<bool> isSignedIn() override { co_return true; }
  QCoro::Task<void> clearSession() override { co_return; }
};

// An application state whose services sit on a closed loopback port: the root's account holders
// for the sign-in, registration and profile routes, which these tests never open.
std::unique_ptr<AppState> unreachableRoot(std::shared_ptr<quorvel_test::FakeStore> store) {
  QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string root = file.readAll().toStdString();
  auto state = std::make_unique<AppState>(
      std::make_unique<vyrd::VYRD>(store, vyrd::Configuration::forIdentityBase(
                                              "https://127.0.0.1:9/identity/", "client", root)),
      std::make_unique<zelq::ZELQ>(store,
                                   zelq::Configuration{"client", "https://127.0.0.1:9", root}),
      BeltDataFacade::create(""));
  state->init();
  return state;
}

void provideAccountHolders(ProviderScope& scope, AppState& state) {
  scope.add(Provider<vyrd::AuthenticationRepo>::existing(state.authProvider()));
  scope.add(Provider<ForgotPasswordCubit>::existing(state.forgotPasswordCubit()));
  scope.add(Provider<RegistrationBloc>::existing(state.registrationBloc()));
  scope.add(Provider<UserRepoProvider>::existing(state.userRepoProvider()));
}

TEST(DesignRoadRoutes, DashboardToBeltSelectionToDriveDesign) {
  testing::FakePlatformChannels channels;
  testing::FakeSecureStorage storage{channels};
  storage.entries["qvel_collection:isFirstTimeUser"] = "true";
  // A copy of the profile is kept here: the offline start opens the stored projects and asks the
  // services nothing (without a copy a signed-in start would run the account gate).
  storage.entries["qvel_collection:profile_map_key"] = R"({"email":"road@example.com"})";
  SecureStorageProvider secure{channels};
  RouterLoadingNotifier loading{true};
  RoutingBloc routing{std::make_unique<SignedIn>(), loading};
  routing.add(UpdateAuthStatus{});
  ASSERT_TRUE(waitUntil([&] { return !routing.isBusy() && !loading.isLoading(); }));
  AppRouter router(routing, secure, "/dashboard");
  bool ready = false;
  auto init = [&]() -> QCoro::Task<> {
    co_await router.initialize();
    ready = true;
  };
  init();
  ASSERT_TRUE(waitUntil([&] { return ready; }));
  ASSERT_EQ(router.currentLocation(), "/dashboard");

  auto data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  RecentProjects projects;
  BeltTypeSelectionBloc beltBloc{projects, provider};
  auto root = unreachableRoot(std::make_shared<quorvel_test::FakeStore>());
  testing::Journal journal;
  ProviderScope scope;
  scope.add(Provider<BeltTypeSelectionBloc>::existing(beltBloc));
  scope.add(Provider<RecentProjects>::existing(projects));
  scope.add(Provider<DriveDesignCubit>::owning(std::make_unique<DriveDesignCubit>(provider)));
  scope.add(Provider<BeltResultCubit>::owning(std::make_unique<BeltResultCubit>(calculator)));
  scope.add(Provider<ServiceFactorCubit>::owning(std::make_unique<ServiceFactorCubit>(provider)));
  scope.add(Provider<DesignRoadCubit>::owning(std::make_unique<DesignRoadCubit>(
      scope.get<BeltResultCubit>(), scope.get<DriveDesignCubit>(), router)));
  provideAccountHolders(scope, *root);
  // The main frame's own parts; offline (nobody answers the connection check) it starts none but
  // the stored projects.
  testing::provideFrameParts(scope, *root, journal);
  // The road from the dashboard to the design: no drive history, no saving.
  scope.add(Provider<LeftOutParts>::owning(std::make_unique<LeftOutParts>(LeftOutParts{
      {"DriveHistoryCubit", "BeltResultRepo", "DriveHistoryRepo", "SavedProjectHistory"}})));
  LayoutCubit layout;
  ToastManager toasts;
  ShellContext shell;
  shell.router = &router;
  shell.routing = &routing;
  shell.layout = &layout;
  shell.channels = &channels;
  shell.providers = &scope;
  shell.toasts = &toasts;
  shell.loader = &root->loader();
  QStringList events;
  shell.logEvent = [&](const QString& e) { events << e; };

  RouterView view(shell);
  view.resize(1400, 900);
  view.rebuild();
  testing::showAndSettle(&view);
  auto* dashboard = screenIn<DashboardScreen>(&view, "dashboard_screen");
  ASSERT_NE(dashboard, nullptr);
  testing::grabToPng(&view, testing::grabFolder() + "/dashboard_in_frame.png");

  testing::click(testing::findByName<QWidget>(dashboard, "existing_drive_design_button"));
  ASSERT_TRUE(waitUntil(
      [&] { return screenIn<BeltSelectionScreen>(&view, "belt_selection_screen") != nullptr; }));
  EXPECT_EQ(router.currentLocation(), "/dashboard/beltTypeSelection");
  EXPECT_TRUE(beltBloc.model().isExistingDriveDesign);
  EXPECT_TRUE(events.contains("existing_drive_design"));
  auto* selection = screenIn<BeltSelectionScreen>(&view, "belt_selection_screen");
  testing::grabToPng(&view, testing::grabFolder() + "/belt_selection_existing_in_frame.png");
  testing::click(testing::findByName<QWidget>(
      selection, BeltTypeSelectionItem::checkBoxName(testing::section("stNaMorvath8M"))));
  testing::click(testing::findByName<QWidget>(selection, "proceed_with_belt_selection_button"));
  EXPECT_EQ(router.currentLocation(), "/dashboard/driveDesign");
  EXPECT_EQ(scope.get<DriveDesignCubit>().state().driveDesignType,
            DriveDesignType::existingTowPulleySynchronousBelt);

  // Back on the selection page, "Back" returns to the dashboard with the selection kept.
  router.pop();
  ASSERT_TRUE(waitUntil(
      [&] { return screenIn<BeltSelectionScreen>(&view, "belt_selection_screen") != nullptr; }));
  testing::click(testing::findByName<QWidget>(
      screenIn<BeltSelectionScreen>(&view, "belt_selection_screen"), "cancel_button"));
  EXPECT_EQ(router.currentLocation(), "/dashboard");
  EXPECT_EQ(beltBloc.model().selectedBeltList.synchronousBelt.size(), 1u);
  // The frame's start tasks read the secure store; their answers are delivered before the
  // channels go.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// A root without a holder or repository a registered screen is built from: the table refuses to
// compose, naming the route and what is missing, instead of a blank page, or a page without some
// of its actions, when the route opens. A part the root says it leaves out is composed without:
// a route built from it has no screen of its own, a page's action over it is not offered.
TEST(ScreenTableComposition, AMissingPartFailsNamingTheRouteAndThePartUnlessLeftOut) {
  testing::FakePlatformChannels channels;
  SecureStorageProvider secure{channels};
  RouterLoadingNotifier loading{true};
  RoutingBloc routing{std::make_unique<SignedIn>(), loading};
  AppRouter router(routing, secure, "/");
  auto data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  RecentProjects projects;
  BeltTypeSelectionBloc beltBloc{projects, provider};
  DriveDesignCubit design{provider};
  ServiceFactorCubit factor{provider};
  BeltResultCubit results{calculator};
  DesignRoadCubit road{results, design, router};
  auto root = unreachableRoot(std::make_shared<quorvel_test::FakeStore>());
  // Saving and the drive history over a store in a folder of the test's own, opened only when a
  // screen is built (none is here).
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::unique_ptr<object_store::Database> database;
  root->initDriveHistory([&]() -> object_store::Database& {
    if (!database) {
      database = std::make_unique<object_store::Database>(folder.path().toStdString());
      Database::registerAdapters(*database);
    }
    return *database;
  });
  root->initBeltResultRepo(root->zelq());

  // Every part but the ones a case goes without; the routes that got a screen of their own.
  const auto compose = [&](const std::set<std::string>& without, bool withRouter,
                           const std::set<std::string>& leftOut = {}) {
    ProviderScope scope;
    const auto add = [&]<typename T>(const char* name, T& instance) {
      if (!without.contains(name)) scope.add(Provider<T>::existing(instance));
    };
    add("BeltTypeSelectionBloc", beltBloc);
    add("RecentProjects", projects);
    add("DriveDesignCubit", design);
    add("ServiceFactorCubit", factor);
    add("BeltResultCubit", results);
    add("DesignRoadCubit", road);
    add("AuthenticationRepo", root->authProvider());
    add("ForgotPasswordCubit", root->forgotPasswordCubit());
    add("RegistrationBloc", root->registrationBloc());
    add("UserRepoProvider", root->userRepoProvider());
    add("ProfileBloc", root->profileBloc());
    add("BeltResultRepo", root->beltResultRepo());
    add("SavedProjectHistory", root->savedProjectHistory());
    AppState* state = root.get();
    if (!without.contains("DriveHistoryRepo")) {
      scope.add(Provider<DriveHistoryRepo>::existingLazily(
          [state]() -> DriveHistoryRepo& { return state->driveHistoryRepo(); }));
    }
    if (!without.contains("DriveHistoryCubit")) {
      scope.add(Provider<DriveHistoryCubit>::existingLazily(
          [state]() -> DriveHistoryCubit& { return state->driveHistoryCubit(); }));
    }
    if (!leftOut.empty()) {
      scope.add(
          Provider<LeftOutParts>::owning(std::make_unique<LeftOutParts>(LeftOutParts{leftOut})));
    }
    ShellContext shell;
    shell.router = withRouter ? &router : nullptr;
    shell.routing = &routing;
    shell.providers = &scope;
    RouterView view(shell);
    std::set<Routes> screens;
    for (Routes route : {Routes::login, Routes::registration, Routes::profile, Routes::dashboard,
                         Routes::beltTypeSelection, Routes::driveDesign, Routes::beltResult,
                         Routes::savedBeltResults, Routes::driveHistory, Routes::help}) {
      if (view.hasScreen(route)) screens.insert(route);
    }
    return screens;
  };
  struct Case {
    const char* name;
    std::set<std::string> without;
    bool withRouter;
    std::vector<std::string> named;  // in the failure's text
    std::set<std::string> leftOut;
  };
  const Case cases[] = {
      {"the profile holder",
       {"ProfileBloc"},
       true,
       {"/profile", "ProfileScreen", "ProfileBloc"},
       {}},
      {"the forgotten-password holder",
       {"ForgotPasswordCubit"},
       true,
       {"route / (Login)", "ForgotPasswordCubit"},
       {}},
      {"the user repository",
       {"UserRepoProvider"},
       true,
       {"route / (Login)", "UserRepoProvider"},
       {}},
      {"the registration holder", {"RegistrationBloc"}, true, {"(Login)", "RegistrationBloc"}, {}},
      {"the design road holder",
       {"DesignRoadCubit"},
       true,
       {"DriveDesignScreen", "DesignRoadCubit"},
       {}},
      {"the results holder", {"BeltResultCubit"}, true, {"BeltResultCubit"}, {}},
      {"the recent projects", {"RecentProjects"}, true, {"/dashboard", "RecentProjects"}, {}},
      {"the router", {}, false, {"AppRouter"}, {}},
      {"the drive history holder",
       {"DriveHistoryCubit"},
       true,
       {"DriveHistoryScreen", "DriveHistoryCubit"},
       {}},
      {"the results repository",
       {"BeltResultRepo"},
       true,
       {"BeltResultsScreen", "BeltResultRepo"},
       {}},
      {"the drive history repository",
       {"DriveHistoryRepo"},
       true,
       {"BeltResultsScreen", "DriveHistoryRepo"},
       {}},
      {"the saved projects", {"SavedProjectHistory"}, true, {"SavedProjectHistory"}, {}},
      {"a part missing beside one left out",
       {"DriveHistoryCubit", "RecentProjects"},
       true,
       {"RecentProjects"},
       {"DriveHistoryCubit"}},
      {"saving left out in part",
       {"BeltResultRepo"},
       true,
       {"BeltResultRepo"},
       {"DriveHistoryRepo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      compose(c.without, c.withRouter, c.leftOut);
      ADD_FAILURE() << "composed without " << c.name;
    } catch (const std::logic_error& error) {
      const std::string text = error.what();
      for (const std::string& name : c.named) {
        EXPECT_NE(text.find(name), std::string::npos) << text;
      }
    }
  }
  // With every holder the table composes, each route with its screen.
  const std::set<Routes> every = {
      Routes::login,      Routes::registration,      Routes::profile,
      Routes::dashboard,  Routes::beltTypeSelection, Routes::driveDesign,
      Routes::beltResult, Routes::savedBeltResults,  Routes::driveHistory,
      Routes::help};
  EXPECT_NO_THROW(EXPECT_EQ(compose({}, true), every));

  // Parts the root leaves out: the routes built from them have no screen, the others do.
  struct LeftOutCase {
    const char* name;
    std::set<std::string> parts;
    std::set<Routes> without;  // routes with no screen of their own
  };
  const LeftOutCase leftOutCases[] = {
      {"the drive history holder", {"DriveHistoryCubit"}, {Routes::driveHistory}},
      {"saving", {"BeltResultRepo", "DriveHistoryRepo", "SavedProjectHistory"}, {}},
      {"the profile holder", {"ProfileBloc"}, {Routes::profile}},
  };
  for (const LeftOutCase& c : leftOutCases) {
    SCOPED_TRACE(c.name);
    std::set<Routes> expected;
    for (Routes route : every) {
      if (!c.without.contains(route)) expected.insert(route);
    }
    EXPECT_EQ(compose(c.parts, true, c.parts), expected);
  }
}

}  // namespace
}  // namespace quorvel

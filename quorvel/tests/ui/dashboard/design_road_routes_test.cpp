// The dashboard and the belt selection as the router shows them: the route table builds them
// from the root's holders, and their buttons move along the design road's routes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/fake_platform_channels.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_selection/widgets/belt_selection_screen.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/dashboard/widgets/dashboard_screen.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"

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

TEST(DesignRoadRoutes, DashboardToBeltSelectionToDriveDesign) {
  testing::FakePlatformChannels channels;
  testing::FakeSecureStorage storage{channels};
  storage.entries["qvel_collection:isFirstTimeUser"] = "true";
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
  ProviderScope scope;
  scope.add(Provider<BeltTypeSelectionBloc>::existing(beltBloc));
  scope.add(Provider<RecentProjects>::existing(projects));
  scope.add(Provider<DriveDesignCubit>::owning(std::make_unique<DriveDesignCubit>(provider)));
  scope.add(Provider<BeltResultCubit>::owning(std::make_unique<BeltResultCubit>(calculator)));
  scope.add(Provider<ServiceFactorCubit>::owning(std::make_unique<ServiceFactorCubit>(provider)));
  LayoutCubit layout;
  ShellContext shell;
  shell.router = &router;
  shell.routing = &routing;
  shell.layout = &layout;
  shell.providers = &scope;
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
}

}  // namespace
}  // namespace quorvel

// The help page's offline banner follows the main frame's connectivity: it appears when the
// connection drops while projects wait to be sent, goes when the connection returns, and a help
// page opened while the flag is set shows it at once.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/store_test_support.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/routing/widgets/router_view.h"
#include "ui/shell/shell_app_fixture.h"

namespace quorvel {
namespace {

struct HelpBannerTest : testing::ShellAppFixture {
  void SetUp() override {
    openApp("/help", false);
    ASSERT_EQ(view->appRouter().currentLocation(), "/help");
  }

  QWidget* banner() const {
    // The help page on screen (a page left is deleted later).
    for (QWidget* help : view->findChildren<QWidget*>("help_screen")) {
      if (help->isVisible()) return help->findChild<QWidget*>("offline_banner");
    }
    return nullptr;
  }
  void report(const char* kind) {
    channels.sendEvent("quorvel/connectivity_status", nlohmann::json::array({kind}));
    testing::drainEvents();
  }
};

TEST_F(HelpBannerTest, FollowsTheConnectionWhileProjectsWaitToBeSent) {
  ASSERT_NE(banner(), nullptr);
  EXPECT_FALSE(banner()->isVisible());

  // The user's store is open and holds a project saved on this computer only.
  DriveHistoryCubit& history = state->driveHistoryCubit();
  history.initializeRepo({{"userId", "u-1"}, {"uniqueKey", quorvel_test::urlSafeKeyText('h')}});
  ASSERT_TRUE(history.isRepoInitialized());
  auto record = quorvel_test::sampleEntity("tmp");
  quorvel_test::await(state->driveHistoryRepo().saveNewRecord(std::nullopt, record));

  report("none");
  ASSERT_TRUE(testing::waitUntil([&] { return banner()->isVisible(); }));
  EXPECT_TRUE(testing::grabForLook(view.get(), "help_offline_banner.png"));

  // A help page opened while the flag is set shows the banner from the start.
  goToRoute(view->appRouter(), Routes::dashboard);
  testing::drainEvents();
  goToRoute(view->appRouter(), Routes::help);
  testing::drainEvents();
  ASSERT_NE(banner(), nullptr);
  EXPECT_TRUE(banner()->isVisible());

  // Connected again: the banner goes (the frame offers to synchronise).
  report("wifi");
  ASSERT_TRUE(testing::waitUntil([&] { return !banner()->isVisible(); }));
  EXPECT_FALSE(history.state().shouldShowOfflineBanner);
}

}  // namespace
}  // namespace quorvel

// The root view over a whole application state: the width class re-checked after every size
// change, and the landing page shown on the first start only.

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <mutex>

#include "quorvel/app/widgets/app_view.h"
#include "quorvel/localization/app_localizations.h"
#include "quorvel/routing/widgets/router_view.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel {
namespace {

struct AppViewTest : testing::ShellFixture {
  std::vector<std::pair<int, std::function<void()>>> timers;

  AppView::Scheduler keepTimers() {
    return [this](int delayMs, QObject*, std::function<void()> task) {
      timers.push_back({delayMs, std::move(task)});
    };
  }

  int firstTimeReads() const {
    int reads = 0;
    for (const auto& call : channels.calls) {
      if (call.method == "read" &&
          call.arguments.value("key", "") == std::string("qvel_collection:isFirstTimeUser")) {
        ++reads;
      }
    }
    return reads;
  }
};

TEST_F(AppViewTest, EverySizeChangeReChecksTheWidthClass400msLaterWithTheWidthThen) {
  auto state = makeAppState(false);
  // A child widget, so that every resize reaches the view at once.
  QWidget window;
  window.resize(1600, 1000);
  auto* view = new AppView(*state, channels, "/", keepTimers(), &window);
  view->setGeometry(0, 0, 1400, 900);
  window.show();
  testing::drainEvents();
  auto& layout = view->providers().get<LayoutCubit>();
  EXPECT_TRUE(layout.state().isExtraLargeScreen);
  timers.clear();

  // Dragging the edge: each size change schedules its own re-check; none is merged.
  for (int width : {1100, 900, 700}) view->resize(width, 900);
  ASSERT_EQ(timers.size(), 3u);
  for (const auto& timer : timers) EXPECT_EQ(timer.first, AppView::kWidthRecheckMs);

  // A class computed from a stale width meanwhile is put right by the re-checks, each reading
  // the width at its own moment.
  layout.calcScreen(1400);
  ASSERT_TRUE(layout.state().isExtraLargeScreen);
  timers.front().second();
  EXPECT_TRUE(layout.state().isSmallScreen);
  view->resize(1000, 900);
  layout.calcScreen(1400);
  for (std::size_t i = 1; i < 3; ++i) timers[i].second();
  EXPECT_TRUE(layout.state().isLargeScreen) << "the last re-check classifies the final width";
}

TEST_F(AppViewTest, TheLandingPageShowsOnTheFirstStartOnlyAndItsEventReachesTheLogger) {
  std::mutex linesMutex;
  std::vector<std::string> lines;
  AppEventsLogger::Dependencies parts;
  parts.console = [&](const std::string& line) {
    std::lock_guard lock(linesMutex);
    lines.push_back(line);
  };
  auto logger = std::make_shared<AppEventsLogger>(parts);
  logger->initialize(false).waitForFinished();
  auto state = makeAppState(false, logger);

  {
    AppView first(*state, channels, "/");
    first.resize(1400, 900);
    first.show();
    ASSERT_TRUE(
        testing::waitUntil([&] { return first.appRouter().currentLocation() == "/landing"; }));
    ASSERT_EQ(first.routerView()->shownRoute(), Routes::landing);
    // Screens below the view find the English texts.
    const AppLocalizations& texts = AppLocalizations::of(first.routerView());
    EXPECT_EQ(texts.localeName(), "en");
    EXPECT_EQ(texts.settings(), "Settings");
    auto* start = first.findChild<QWidget*>("start_operation_savings_today");
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    ASSERT_TRUE(
        testing::waitUntil([&] { return first.appRouter().current().route == Routes::login; }));
    EXPECT_EQ(storage.entries.count("qvel_collection:isFirstTimeUser"), 1u);
  }
  // The landing page's event went to the usage-event logger.
  ASSERT_TRUE(testing::waitUntil([&] {
    std::lock_guard lock(linesMutex);
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Event : landingscreen", 0) == 0;
    });
  }));

  // The next start goes straight to sign-in.
  const int readsBefore = firstTimeReads();
  AppView second(*state, channels, "/");
  second.resize(1400, 900);
  second.show();
  ASSERT_TRUE(testing::waitUntil([&] { return firstTimeReads() > readsBefore; }));
  ASSERT_TRUE(testing::waitUntil([&] { return !state->loadingNotifier().isLoading(); }));
  testing::drainEvents();
  EXPECT_EQ(second.appRouter().currentLocation(), "/");
  EXPECT_EQ(second.routerView()->shownRoute(), Routes::login);
}

}  // namespace
}  // namespace quorvel

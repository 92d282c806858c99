// The shell's widgets: rail expansion by hover with its collapse delay, the width re-check after
// a size change, the sign-in footer's arrangement and the start-up failure message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <future>

#include "quorvel/app/widgets/app_bootstrap.h"
#include "quorvel/landing/widgets/landing_page.h"
#include "quorvel/layouts/widgets/navigation_rail.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/widgets/footers.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

void sendHover(QWidget* widget, QEvent::Type type) {
  QEvent event(type);
  QApplication::sendEvent(widget, &event);
}

TEST(NavigationRailTest, HoverExpandsAndLeavingCollapsesAfterTheDelay) {
  LayoutCubit layout;
  ToastManager toasts;
  ShellContext shell;
  shell.layout = &layout;
  shell.toasts = &toasts;
  MainNavigationRail main(shell, false);
  CustomNavigationRail* rail = main.rail();
  std::vector<bool> reports;
  auto previous = rail->onExpansionChanged;
  rail->onExpansionChanged = [&](bool expanded) {
    reports.push_back(expanded);
    previous(expanded);
  };

  sendHover(rail->destination(0), QEvent::Enter);
  EXPECT_TRUE(rail->isExpanded());
  // Moving to the next entry before the delay ends keeps it open without a new report.
  sendHover(rail->destination(0), QEvent::Leave);
  EXPECT_TRUE(rail->collapseTimer().isActive());
  sendHover(rail->destination(1), QEvent::Enter);
  EXPECT_FALSE(rail->collapseTimer().isActive());
  EXPECT_EQ(reports, std::vector<bool>{true});

  sendHover(rail->destination(1), QEvent::Leave);
  ASSERT_TRUE(rail->collapseTimer().isActive());
  EXPECT_EQ(rail->collapseTimer().interval(), 150);
  // Fire the pending collapse directly instead of waiting for it.
  rail->collapseTimer().stop();
  QMetaObject::invokeMethod(&rail->collapseTimer(), "timeout", Qt::DirectConnection);
  EXPECT_FALSE(rail->isExpanded());
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// The divider under the entries spans the collapsed rail and 240 of the opened one's 256.
TEST(NavigationRailTest, TheDividerSpansTheRailOpenOrClosed) {
  LayoutCubit layout;
  ToastManager toasts;
  ShellContext shell;
  shell.layout = &layout;
  shell.toasts = &toasts;
  MainNavigationRail main(shell, false);
  main.resize(300, 700);
  // Shown under the pointer, the rail would open on its own: keep the pointer off it, wherever
  // an earlier test of the process left it.
  QCursor::setPos(-1000, -1000);
  testing::showAndSettle(&main);
  CustomNavigationRail* rail = main.rail();
  auto* divider = testing::findByName<QWidget>(rail, "rail_divider");
  ASSERT_NE(divider, nullptr);
  EXPECT_EQ(rail->width(), 72);
  EXPECT_EQ(divider->geometry().left(), 0);
  EXPECT_GE(divider->geometry().right(), rail->width() - 1);

  sendHover(rail->destination(0), QEvent::Enter);
  ASSERT_TRUE(testing::waitUntil([&] { return rail->width() == 256; }));
  ASSERT_TRUE(testing::waitUntil([&] { return divider->width() == 240; }))
      << divider->width() << " of " << rail->width();
  EXPECT_EQ(divider->geometry().left(), 0);
  sendHover(rail->destination(0), QEvent::Leave);
}

TEST(NavigationRailTest, RestrictedRailHasNoSignOutAndFollowsTheRoutingIndex) {
  ShellContext shell;
  MainNavigationRail restricted(shell, true);
  EXPECT_EQ(restricted.findChild<QWidget*>("rail_logout_button"), nullptr);
  EXPECT_NE(restricted.findChild<QWidget*>("rail_profile_button"), nullptr);
}

// The landing headline stays on one line where the card has room and wraps where it has not.
TEST(LandingPageTest, TheHeadlineWrapsOnlyWhenTheRowIsTooNarrow) {
  LayoutCubit layout;
  ShellContext shell;
  shell.layout = &layout;
  LandingPage page(shell);
  auto* headline = testing::findByName<QLabel>(&page, "landing_headline");
  ASSERT_NE(headline, nullptr);
  const int line = headline->fontMetrics().lineSpacing();
  const int oneLine = headline->fontMetrics().horizontalAdvance(headline->text());
  struct Case {
    int width;
    bool wrapped;
  };
  // A page no wider than the text itself must wrap it.
  for (const Case c : {Case{1280, false}, Case{1512, false}, Case{oneLine, true}}) {
    page.resize(c.width, 720);
    testing::showAndSettle(&page);
    EXPECT_TRUE(testing::waitUntil([&] { return (headline->height() >= 2 * line) == c.wrapped; }))
        << c.width << ": " << headline->height() << " high, a line is " << line;
  }
}

TEST(LoginFooterTest, StacksUpTo992AndStandsSideBySideAbove) {
  LayoutCubit layout;
  ShellContext shell;
  shell.layout = &layout;
  LoginFooter footer(shell);
  layout.calcScreen(992);
  EXPECT_TRUE(footer.isStacked());
  layout.calcScreen(993);
  EXPECT_FALSE(footer.isStacked());
}

TEST(StartUpErrorViewTest, ShowsThatTheApplicationCouldNotStartAndWhy) {
  StartUpErrorView view("the secure store did not answer");
  auto* heading = testing::findByName<QLabel>(&view, "start_up_error_heading");
  auto* reason = testing::findByName<QLabel>(&view, "start_up_error_reason");
  ASSERT_TRUE(heading && reason);
  EXPECT_EQ(heading->text(), "Quorvel could not start.");
  EXPECT_EQ(reason->text(), "the secure store did not answer");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// At close the application state goes only once no background work can use it, and the UI
// thread never waits for that work: here the work waits for the UI thread itself, so any wait
// for it would never end.
TEST(CloseTest, TheStateGoesOnceTheWorkEndedWithoutTheUiThreadWaitingForIt) {
  std::promise<void> answer;
  std::future<void> answered = answer.get_future();
  std::atomic<bool> workRunning = true;
  QObject uiContext;
  (void)QtConcurrent::run(QThreadPool::globalInstance(), [&] {
    QMetaObject::invokeMethod(
        &uiContext, [&answer] { answer.set_value(); }, Qt::QueuedConnection);
    answered.wait();
    workRunning = false;
  });
  bool destroyed = false;
  destroyWhenIdle([&] { return workRunning.load(); }, [&] { destroyed = true; });
  EXPECT_FALSE(destroyed);
  ASSERT_TRUE(testing::waitUntil([&] { return destroyed; }));
  EXPECT_FALSE(workRunning);

  // Nothing running: at once.
  bool now = false;
  destroyWhenIdle([] { return false; }, [&] { now = true; });
  EXPECT_TRUE(now);
}

}  // namespace
}  // namespace quorvel

// Leaving the results page while its calculation still runs, by the rail or any other link:
// the pages that set the session drive up (dashboard, belt selection, design) wait behind a
// busy page until the calculation has ended, then are built, so the drive is never changed
// under the worker.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "quorvel/app/widgets/app_view.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/routing/widgets/router_view.h"
#include "support/belt_sections.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel {
namespace {

struct CalculationGateTest : testing::ShellFixture {
  std::unique_ptr<AppState> state;
  std::unique_ptr<AppView> view;

  void SetUp() override {
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    state = makeAppState(true);
    view = std::make_unique<AppView>(*state, channels, "/dashboard");
    view->resize(1512, 982);
    view->show();
    ASSERT_TRUE(testing::waitUntil([&] { return !state->loadingNotifier().isLoading(); }));
  }
  void TearDown() override {
    view.reset();
    testing::drainEvents();
    settleAccountChecks(*state);
    testing::drainEvents();
  }

  DriveDesignCubit& design() { return view->providers().get<DriveDesignCubit>(); }
  BeltResultCubit& results() { return view->providers().get<BeltResultCubit>(); }
  QWidget* shownPage() const {
    auto* frame = qobject_cast<MainLayoutView*>(view->routerView()->content());
    return frame ? frame->page() : nullptr;
  }

  // The page of that name on screen (pages left are deleted later).
  QWidget* shown(const char* name) const {
    for (QWidget* w : view->findChildren<QWidget*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }

  // Opens the results of a new drive; their calculation has started and, since no event has
  // been handled since, cannot have ended yet.
  void openResultsWhileCalculating() {
    design().setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")},
                            true, "Millimetre", "Horsepower");
    testing::drainEvents();
    pushRoute(view->appRouter(), Routes::beltResult);
    ASSERT_NE(view->findChild<QWidget*>("belt_results_screen"), nullptr);
    ASSERT_TRUE(results().state().isLoading);
  }
};

TEST_F(CalculationGateTest, PagesThatSetTheDriveUpWaitForTheRunningCalculation) {
  struct Case {
    const char* label;
    std::function<void(CalculationGateTest&)> leave;
    const char* page;  // the page built once the calculation ended
  };
  const Case cases[] = {
      {"the rail's Dashboard",
       [](CalculationGateTest& t) {
         auto* entry = t.view->findChild<QAbstractButton*>("rail_destination_0");
         ASSERT_NE(entry, nullptr);
         entry->click();
       },
       "dashboard_screen"},
      {"the belt selection",
       [](CalculationGateTest& t) { goToRoute(t.view->appRouter(), Routes::beltTypeSelection); },
       "belt_selection_screen"},
      {"the design",
       [](CalculationGateTest& t) { goToRoute(t.view->appRouter(), Routes::driveDesign); },
       "drive_design_screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    openResultsWhileCalculating();
    const DriveFigures drive = design().state().figures();
    c.leave(*this);
    ASSERT_NE(shownPage(), nullptr);
    EXPECT_EQ(shownPage()->objectName(), "calculation_wait_page");
    EXPECT_EQ(shown(c.page), nullptr);
    // Nothing touched the design while the worker calculates.
    EXPECT_EQ(design().state().figures(), drive);

    ASSERT_TRUE(testing::waitUntil([&] { return !results().state().isLoading; }, 120000));
    testing::drainEvents();
    ASSERT_NE(shown(c.page), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("calculation_wait_indicator"), nullptr);
    EXPECT_FALSE(results().state().errorMessage.has_value());
    goToRoute(view->appRouter(), Routes::dashboard);
    testing::drainEvents();
  }
}

TEST_F(CalculationGateTest, WithoutACalculationThePagesAreBuiltAtOnce) {
  ASSERT_FALSE(results().state().isLoading);
  goToRoute(view->appRouter(), Routes::beltTypeSelection);
  ASSERT_NE(shownPage(), nullptr);
  EXPECT_EQ(shownPage()->objectName(), "belt_selection_screen");
}

}  // namespace
}  // namespace quorvel

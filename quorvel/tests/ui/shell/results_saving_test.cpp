// The results page as the running shell builds it: the header offers saving and help, the bar
// under the grid offers the reports, and Save reaches the user's project store.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "core/store_test_support.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/routing/widgets/router_view.h"
#include "support/belt_sections.h"
#include "ui/shell/shell_app_fixture.h"

namespace quorvel {
namespace {

struct ResultsSavingTest : testing::ShellAppFixture {
  void SetUp() override { openApp("/dashboard", true); }

  BeltResultCubit& results() { return view->providers().get<BeltResultCubit>(); }

  // The results of a calculated new drive, opened through the router.
  void openCalculatedResults() {
    auto& design = view->providers().get<DriveDesignCubit>();
    design.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")}, true,
                          "Millimetre", "Horsepower");
    pushRoute(view->appRouter(), Routes::beltResult);
    testing::drainEvents();
    ASSERT_TRUE(testing::waitUntil([&] { return !results().state().isLoading; }, 120000));
    testing::drainEvents();
    ASSERT_NE(view->findChild<QWidget*>("belt_results_screen"), nullptr);
  }

  QPushButton* saveButton() const { return view->findChild<QPushButton*>("save_project_button"); }
};

TEST_F(ResultsSavingTest, TheRouteShowsSavingAndTheReportsAndSaveAsksForTheProjectDetails) {
  openCalculatedResults();
  EXPECT_NE(view->findChild<QWidget*>("drive_solution_summary_header"), nullptr);
  EXPECT_NE(view->findChild<QWidget*>("help_button"), nullptr);
  EXPECT_NE(view->findChild<QWidget*>("belt_result_download_layout"), nullptr);
  EXPECT_NE(view->findChild<QWidget*>("download_button"), nullptr);
  ASSERT_NE(saveButton(), nullptr);

  // No project store yet: the user is asked to finish the profile instead.
  QTest::mouseClick(saveButton(), Qt::LeftButton);
  testing::drainEvents();
  auto* incomplete = view->findChild<QDialog*>("incomplete_profile_dialog");
  ASSERT_NE(incomplete, nullptr);
  EXPECT_EQ(view->findChild<SaveResultDialog*>(), nullptr);
  incomplete->reject();
  testing::drainEvents();

  // With the user's store open, Save asks for the project's name and description.
  state->driveHistoryCubit().initializeRepo(
      {{"userId", "u-1"}, {"uniqueKey", quorvel_test::urlSafeKeyText('s')}});
  QTest::mouseClick(saveButton(), Qt::LeftButton);
  testing::drainEvents();
  auto* dialog = view->findChild<SaveResultDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->reject();
  testing::drainEvents();
}

}  // namespace
}  // namespace quorvel

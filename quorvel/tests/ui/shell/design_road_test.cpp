// The design road through the running shell: the belt selection's set-up reaches the design
// page, Proceed opens the results with the captured drawing and their calculation, Back
// returns to the design as it was left; a saved project keeps its id on the way.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "quorvel/app/widgets/app_view.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "support/belt_sections.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel {
namespace {

// Keeps a picture of the window for a manual look ($QV_UI_GRAB_DIR, else the temp folder).
bool grab(QWidget* widget, const QString& name) {
  QString folder = qEnvironmentVariable("QV_UI_GRAB_DIR");
  if (folder.isEmpty()) folder = QDir::temp().filePath("quorvel-ui-grabs");
  QDir().mkpath(folder);
  return widget->grab().save(QDir(folder).filePath(name));
}

struct DesignRoadTest : testing::ShellFixture {
  std::unique_ptr<AppState> state;
  std::unique_ptr<AppView> view;
  QStringList events;

  void SetUp() override {
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    state = makeAppState(true);
    view = std::make_unique<AppView>(*state, channels, "/dashboard");
    view->resize(1512, 982);
    view->show();
    ASSERT_TRUE(testing::waitUntil([&] { return !state->loadingNotifier().isLoading(); }));
    ASSERT_EQ(view->appRouter().currentLocation(), "/dashboard");
  }
  void TearDown() override {
    view.reset();
    testing::drainEvents();
    settleAccountChecks(*state);
    testing::drainEvents();
  }

  DriveDesignCubit& design() { return view->providers().get<DriveDesignCubit>(); }
  BeltResultCubit& results() { return view->providers().get<BeltResultCubit>(); }

  // What the belt selection does before it opens the design page.
  void selectBeltsAndOpenDesign(Routes route, const QHash<QString, QString>& parameters = {}) {
    design().setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")},
                            true, "Millimetre", "Horsepower");
    pushRoute(view->appRouter(), route, parameters);
    testing::drainEvents();
  }

  QWidget* page(const char* name) const { return view->findChild<QWidget*>(name); }
  // The name of the page the shell's frame shows now.
  QString shownPage() const {
    auto* frame = qobject_cast<MainLayoutView*>(view->routerView()->content());
    return frame && frame->page() ? frame->page()->objectName() : QString();
  }

  void type(const QString& field, const QString& text) {
    auto* edit = view->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    testing::drainEvents();
  }

  // The size of the drawing when Proceed was pressed.
  QSize drawingSize;

  void confirmServiceFactorAndProceed() {
    design().updateServiceFactor({.syncValue = 1.7,
                                  .vBeltValue = 1.2,
                                  .isServiceFactorEnabled = true,
                                  .isServiceFactorChanged = true,
                                  .isServiceFactorTextEdit = false});
    testing::drainEvents();
    auto* drawing = view->findChild<QWidget*>("drive_layout");
    ASSERT_NE(drawing, nullptr);
    drawingSize = drawing->size();
    auto* proceed = view->findChild<QPushButton*>("proceed_with_belt_selection_button");
    ASSERT_NE(proceed, nullptr);
    QTest::mouseClick(proceed, Qt::LeftButton);
    testing::drainEvents();
  }
};

TEST_F(DesignRoadTest, ProceedOpensTheCalculatedResultsAndBackReturnsToTheDesignAsLeft) {
  selectBeltsAndOpenDesign(Routes::driveDesign);
  ASSERT_EQ(view->appRouter().currentLocation(), "/dashboard/driveDesign");
  ASSERT_EQ(shownPage(), "drive_design_screen");
  type("centerDistance", "950");
  EXPECT_TRUE(grab(view.get(), "design_road_design.png"));

  confirmServiceFactorAndProceed();
  EXPECT_EQ(view->appRouter().currentLocation(), "/dashboard/beltResult");
  EXPECT_EQ(view->appRouter().depth(), 3);
  ASSERT_EQ(shownPage(), "belt_results_screen");
  // The drawing travels to the results holder for the report.
  ASSERT_TRUE(results().state().driveLayoutImage.has_value());
  const QImage drawing = QImage::fromData(*results().state().driveLayoutImage, "PNG");
  EXPECT_FALSE(drawing.isNull());
  EXPECT_EQ(drawing.size(), drawingSize);
  // The results page started the calculation of this design; it ends with rows. Back pressed
  // meanwhile waits for it: the design page would set the session drive up under it.
  bool backWhileCalculating = false;
  if (results().state().isLoading) {
    backWhileCalculating = true;
    QTest::mouseClick(view->findChild<QPushButton*>("back_button"), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QPushButton*>("back_button"), Qt::LeftButton);
    testing::drainEvents();
    if (results().state().isLoading) {
      EXPECT_EQ(view->appRouter().currentLocation(), "/dashboard/beltResult");
    }
  }
  ASSERT_TRUE(testing::waitUntil([&] { return !results().state().isLoading; }, 120000));
  EXPECT_FALSE(results().state().errorMessage.has_value());
  ASSERT_TRUE(results().state().solutionDataList);
  EXPECT_FALSE(results().state().solutionDataList->empty());
  testing::drainEvents();
  EXPECT_TRUE(grab(view.get(), "design_road_results.png"));

  if (!backWhileCalculating) {
    QTest::mouseClick(view->findChild<QPushButton*>("back_button"), Qt::LeftButton);
  }
  ASSERT_TRUE(testing::waitUntil(
      [&] { return view->appRouter().currentLocation() == "/dashboard/driveDesign"; }));
  testing::drainEvents();
  // Pressed twice, Back still leaves one page only.
  EXPECT_EQ(view->appRouter().depth(), 2);
  ASSERT_EQ(shownPage(), "drive_design_screen");
  EXPECT_EQ(view->findChild<QLineEdit*>("centerDistance")->text().toDouble(), 950.0);
  EXPECT_EQ(design().state().centerDistance, 950);
  EXPECT_TRUE(design().state().isServiceFactorEnabled);
}

TEST_F(DesignRoadTest, ASavedProjectKeepsItsIdFromTheDesignToTheResults) {
  // The application's own selection link reaches the app-wide selection holder.
  ASSERT_TRUE(view->providers().has<BeltSelectionLink>());
  selectBeltsAndOpenDesign(Routes::savedDriveDesign, {{"id", "42"}});
  ASSERT_EQ(view->appRouter().currentLocation(), "/dashboard/driveDesign/42");
  ASSERT_NE(page("drive_design_screen"), nullptr);
  confirmServiceFactorAndProceed();
  EXPECT_EQ(view->appRouter().currentLocation(), "/dashboard/beltResult/42");
  ASSERT_NE(page("belt_results_screen"), nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return !results().state().isLoading; }, 120000));
  QTest::mouseClick(view->findChild<QPushButton*>("back_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(view->appRouter().currentLocation(), "/dashboard/driveDesign/42");

  // A new calculation after a saved project starts from a clean belt selection.
  confirmServiceFactorAndProceed();
  ASSERT_TRUE(testing::waitUntil([&] { return !results().state().isLoading; }, 120000));
  int selectionChanges = 0;
  QObject context;
  view->providers().get<BeltTypeSelectionBloc>().listen(
      &context, [&](const BeltTypeSelectionState&) { ++selectionChanges; });
  QTest::mouseClick(view->findChild<QPushButton*>("begin_new_calculation_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_GE(selectionChanges, 1) << "the selection was cleared";
  EXPECT_EQ(view->appRouter().currentLocation(), "/dashboard");
}

}  // namespace
}  // namespace quorvel

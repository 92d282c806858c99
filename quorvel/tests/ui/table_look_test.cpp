// The results grid, the drive-history grid and the dashboard's history list wear one look.
#include "quorvel/shared/widgets/table_look.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "quorvel/dashboard/widgets/drive_history_header.h"
#include "quorvel/dashboard/widgets/drive_history_item.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/qvel_colors.h"

namespace quorvel {

// In its own file: the two grids' headers cannot share one translation unit.
QTableView* addDriveHistoryGrid(QWidget* parent);

namespace {

class NoCalculation : public BeltResultCalculator {
 public:
  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs) override {
    co_return CalculationOutcome{};
  }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool, double, double) override {
    co_return CalculationOutcome{};
  }
};

// The colour drawn at `at`, as text so that a failure reads well.
QString pixel(QWidget* widget, QPoint at) {
  const QImage image = widget->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio)).name();
}

TEST(TableLookTest, TheThreeTablesShareOneLook) {
  NoCalculation calculator;
  BeltResultCubit results(calculator);
  QWidget window;
  velmora::applyTheme(&window, velmora::makeAppTheme());
  auto* layout = new QVBoxLayout(&window);
  auto* resultGrid = new BeltResultGrid(results, std::string("Millimetre"), &window);
  QTableView* historyTable = addDriveHistoryGrid(&window);
  auto* dashboardHeader = new DriveHistoryHeader(&window);
  auto* dashboardRow = new DriveHistoryItem(
      {"1", "Conveyor line 3", "16/12/2026", "16/12/2026", "Two Pulley", "New Drive Design"}, {},
      {}, &window);
  for (QWidget* part :
       {static_cast<QWidget*>(resultGrid), static_cast<QWidget*>(historyTable->parentWidget()),
        static_cast<QWidget*>(dashboardHeader), static_cast<QWidget*>(dashboardRow)}) {
    layout->addWidget(part);
  }
  window.resize(1200, 900);
  testing::showAndSettle(&window);

  // The theme's colours: the grids' title colour and the chosen row's tint.
  const TableLook look = TableLook::of(&window);
  const auto colors = velmora::QvelColors::standard();
  EXPECT_EQ(look.headerBackground, colors->dialogBackground);
  EXPECT_EQ(look.selection, colors->paleOrange);
  EXPECT_EQ(look.background, colors->surfaceWhite);

  // The two table views: one style sheet, one row height.
  for (QTableView* table : {resultGrid->table(), historyTable}) {
    SCOPED_TRACE(table->objectName().toStdString());
    EXPECT_EQ(table->styleSheet(), look.tableStyleSheet());
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), look.rowHeight);
    EXPECT_TRUE(table->showGrid());
    // The titles as drawn: the title colour inside a section, a grid line at its right edge.
    QHeaderView* header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(0);
    EXPECT_EQ(pixel(header, {x + 3, 3}), look.headerBackground.name());
    EXPECT_EQ(pixel(header, {x + header->sectionSize(0) - 1, 3}), look.gridLine.name());
  }

  // The dashboard's list: the same title colour and font, row height and lines.
  EXPECT_EQ(pixel(dashboardHeader, {3, 3}), look.headerBackground.name());
  EXPECT_EQ(pixel(dashboardHeader, {3, dashboardHeader->height() - 1}), look.gridLine.name());
  const auto captions = dashboardHeader->findChildren<QLabel*>();
  ASSERT_EQ(captions.size(), 7);
  for (QLabel* caption : captions) {
    EXPECT_EQ(caption->font(), look.headerFont) << caption->text().toStdString();
  }
  EXPECT_GE(dashboardRow->height(), look.rowHeight);
  EXPECT_EQ(pixel(dashboardRow, {3, dashboardRow->height() - 1}), look.gridLine.name());
}

}  // namespace
}  // namespace quorvel

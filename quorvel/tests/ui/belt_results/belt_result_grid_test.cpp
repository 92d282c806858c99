// The results grid's columns: part numbers are never cut at the window sizes people use, and a
// cell that cannot hold its text shows the whole text on hover.
#include "quorvel/belt_results/widgets/belt_result_grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// Long part numbers in every naming form the sample catalogues' product lines use, at their
// longest stock lengths, widest belts and two-digit belt counts, and the numbers first seen cut.
const std::vector<std::string> kLongGridPartNumbers{
    "6600-20M-340", "6860 14M 125", "1800 XXH 500", "14XVP 6860 90", "C14M 6860 90", "14M-6860",
    "12 - 8VT5600", "12/8VF5600",   "12 XPC 12500", "5988 M 20",     "2400-8M-30",   "1200-8M-20"};

// Answers every calculation with the given rows.
class FixedCalculator : public BeltResultCalculator {
 public:
  explicit FixedCalculator(std::vector<SolutionData> rows) : _rows(std::move(rows)) {}
  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs) override {
    CalculationOutcome outcome;
    outcome.rows = _rows;
    co_return outcome;
  }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool, double, double) override {
    co_return co_await calculateResult({});
  }

 private:
  std::vector<SolutionData> _rows;
};

std::vector<SolutionData> rowsWithPartNumbers(const std::vector<std::string>& partNumbers,
                                              const std::string& beltType = "Talvyn 8M") {
  std::vector<SolutionData> rows;
  for (const auto& part : partNumbers) {
    SolutionData s;
    s.beltTypeName = beltType;
    s.beltPartNumber = part;
    s.bushing = "1610/2012";
    s.driveCost = 100 + static_cast<double>(rows.size());
    rows.push_back(s);
  }
  return rows;
}

class BeltResultGridTest : public ::testing::Test {
 protected:
  void calculate(std::vector<SolutionData> rows) {
    calculator = std::make_unique<FixedCalculator>(std::move(rows));
    results = std::make_unique<BeltResultCubit>(*calculator);
    results->calculateResult({});
    ASSERT_TRUE(waitUntil([&] { return !results->state().isLoading; }));
    grid = std::make_unique<BeltResultGrid>(*results, std::string("Millimetre"));
    velmora::applyTheme(grid.get(), velmora::makeAppTheme());
  }
  QRect cellRect(int row, int column) const {
    return grid->table()->visualRect(grid->proxy().index(row, column));
  }

  std::unique_ptr<FixedCalculator> calculator;
  std::unique_ptr<BeltResultCubit> results;
  std::unique_ptr<BeltResultGrid> grid;
};

TEST_F(BeltResultGridTest, EveryPartNumberFitsItsColumnAtCommonWidths) {
  calculate(rowsWithPartNumbers(kLongGridPartNumbers));
  // The grid's width in windows from the smallest to a wide one (the default is 1280 x 720).
  for (const int width : {900, 1100, 1240, 1600}) {
    grid->resize(width, 700);
    testing::showAndSettle(grid.get());
    const QFontMetrics metrics = grid->table()->viewport()->fontMetrics();
    int columnsWidth = 0;
    for (int c = 0; c < kBeltResultColumnCount; ++c)
      columnsWidth += grid->table()->horizontalHeader()->sectionSize(c);
    EXPECT_EQ(columnsWidth, grid->table()->viewport()->width()) << width;
    for (int r = 0; r < grid->proxy().rowCount(); ++r) {
      const QString part = grid->proxy().index(r, 1).data().toString();
      const QRect cell = cellRect(r, 1);
      EXPECT_TRUE(BeltResultGrid::textFits(metrics, part, cell, 1))
          << part.toStdString() << " at " << width;
      // On one line: as wide as the whole text plus the padding.
      EXPECT_GE(cell.width(),
                BeltResultGrid::singleLineWidth(metrics, part) + 2 * BeltResultGrid::kCellPadding)
          << part.toStdString() << " at " << width;
    }
  }
  grid->resize(1240, 600);
  testing::grabToPng(grid.get(), testing::grabFolder() + "/belt_result_grid_part_numbers.png");
}

TEST_F(BeltResultGridTest, ACellThatCannotHoldItsTextShowsItOnHover) {
  const std::string longType = "Talvyn Extra Long Belt Type Name For A Narrow Column Indeed";
  calculate(rowsWithPartNumbers({"2400-8M-30", "1200-8M-20"}, longType));
  grid->resize(900, 400);
  testing::showAndSettle(grid.get());
  QAbstractItemDelegate* delegate = grid->table()->itemDelegate();
  const auto hover = [&](int row, int column) {
    QToolTip::hideText();
    const QRect cell = cellRect(row, column);
    QHelpEvent event(QEvent::ToolTip, cell.center(),
                     grid->table()->viewport()->mapToGlobal(cell.center()));
    QStyleOptionViewItem option;
    option.initFrom(grid->table()->viewport());
    option.rect = cell;
    delegate->helpEvent(&event, grid->table(), option, grid->proxy().index(row, column));
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  struct Case {
    int column;
    QString shown;
  };
  // The cells that fit first: a tip once shown fades out only after a while.
  const Case cases[] = {{1, QString()},                          // the part number fits
                        {7, QString()},                          // so does the DriveN speed
                        {0, QString::fromStdString(longType)}};  // cut: the whole text
  for (const Case& c : cases) EXPECT_EQ(hover(0, c.column), c.shown) << c.column;
  QToolTip::hideText();
}

// The sort arrow stands in the title's top right corner: the title's lines keep their place and
// their whole width ("[revs/min]" was cut to "revs/min" by the arrow).
TEST_F(BeltResultGridTest, SortingLeavesTheColumnTitleWhole) {
  calculate(rowsWithPartNumbers({"2400-8M-30", "1200-8M-20"}));
  grid->resize(1240, 500);
  testing::showAndSettle(grid.get());
  QHeaderView* header = grid->table()->horizontalHeader();
  const int column = static_cast<int>(BeltResultColumn::driveNSpeed);
  const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                      header->height());
  const QImage unsorted = header->grab(section).toImage();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section.topLeft() + QPoint(10, 10));
  ASSERT_TRUE(header->isSortIndicatorShown());
  const QImage sorted = header->grab(section).toImage();
  ASSERT_EQ(sorted.size(), unsorted.size());
  // Everything but the arrow's corner is painted as before.
  const int ratio = int(sorted.devicePixelRatio());
  const QRect corner((section.width() - 18) * ratio, 0, 18 * ratio, 14 * ratio);
  int changed = 0, cornerChanged = 0;
  for (int y = 0; y < sorted.height(); ++y) {
    for (int x = 0; x < sorted.width(); ++x) {
      if (sorted.pixel(x, y) == unsorted.pixel(x, y)) continue;
      if (corner.contains(x, y)) {
        ++cornerChanged;
      } else {
        ++changed;
      }
    }
  }
  EXPECT_EQ(changed, 0);
  EXPECT_GT(cornerChanged, 0);  // the arrow is there
}

}  // namespace
}  // namespace quorvel

/*
 * Checks the results grid from single cell texts up to the table model with its sort and filter
 * proxy, and then the sharing out of column widths. Rows go into the model, which turns lengths
 * into inch or millimetre texts, and the proxy shows them sorted and filtered. Sorting and
 * filtering look at different data: numeric columns sort by the stored millimetres, while a filter
 * tests the text the user sees. The grid tests share one inch model with four rows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <numeric>

#include "quorvel/belt_results/helper/belt_result_column.h"
#include "quorvel/belt_results/helper/custom_text_filter_type.h"
#include "quorvel/belt_results/helper/range_filter_type.h"
#include "quorvel/belt_results/helper/result_item_column_type.h"
#include "quorvel/belt_results/model/belt_result_cell_item.h"
#include "quorvel/belt_results/model/belt_result_filter_proxy.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"

namespace quorvel {
namespace {

// The default centre distance of 254 mm shows as 10.0 inches. The part number contains the id, so
// a filter on it can pick out one row.
BeltResult row(std::string id, std::string cost, double centre = 254, std::string noise = "80") {
  BeltResult r;
  r.id = std::move(id);
  r.beltType = "Talvyn";
  r.beltPartNumber = "8M-" + r.id;
  r.driveCostIndex = std::move(cost);
  r.centerDistance = centre;
  r.noiseLevel = std::move(noise);
  r.isDiameter = true;
  return r;
}

// A whole number keeps one decimal, 250 as 250.0. Very small and very large values switch to an
// exponent: 1e21 does, whereas 123456789012345680000, about 1.2e20, is still written out.
TEST(PlainNumberText, ShortestRoundTripWithWholeNumbersAndExponents) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c :
       {Case{250, "250.0"}, Case{2.5, "2.5"}, Case{0.1, "0.1"}, Case{0, "0.0"}, Case{-3, "-3.0"},
        Case{1e-7, "1e-7"}, Case{1e21, "1e+21"}, Case{1.5e21, "1.5e+21"},
        Case{123456789012345680000.0, "123456789012345680000.0"}, Case{std::nan(""), "NaN"},
        Case{INFINITY, "Infinity"}, Case{-INFINITY, "-Infinity"}}) {
    EXPECT_EQ(plainNumberText(c.value).toStdString(), c.text) << c.value;
  }
}

// 100 / 25.4 = 3.937 becomes 3.94, while 254 gives 10.0 and not 10.00, as trailing zeros beyond
// the first decimal are dropped.
TEST(LengthText, InchesRoundedToHundredthsMillimetresAsGiven) {
  struct Case {
    double mm;
    bool inch;
    const char* text;
  };
  for (const Case& c : {Case{100, true, "3.94"}, Case{254, true, "10.0"}, Case{12.7, true, "0.5"},
                        Case{250, false, "250.0"}}) {
    EXPECT_EQ(lengthText(c.mm, c.inch).toStdString(), c.text) << c.mm;
  }
  // Teeth counts are never converted, whatever the grid's unit.
  BeltResult teeth = row("0", "1.00");
  // Turns driveRDiameter into a number of teeth. Converted as a length, 24 would show as 0.94, and
  // the centre distance of the same row still has to be converted.
  teeth.isDiameter = false;
  teeth.driveRDiameter = 24;
  EXPECT_EQ(cellItem(teeth, BeltResultColumnProperty::driverDiameter, true).toString(), "24.0");
  EXPECT_EQ(cellItem(teeth, BeltResultColumnProperty::centerDistance, true).toString(), "10.0");
  EXPECT_EQ(toString(BeltResultColumnProperty::driveConsts),
            "BeltResultColumnProperty.driveConsts");
}

// Text order goes by character code: digits before capitals before small letters, and 10.00 before
// 2.50 because 1 comes before 2. Numeric order reads the value, and a text that yields no finite
// number ranks as 0. A missing value comes before a present one in both.
TEST(ColumnTypes, TextByCharacterCodeNumbersByValue) {
  EXPECT_LT(compareTexts(QString("10.00"), QString("2.50")), 0);
  EXPECT_LT(compareTexts(QString("2.50"), QString("N/S")), 0);
  EXPECT_LT(compareTexts(QString("100"), QString("72")), 0);
  EXPECT_LT(compareTexts(QString("72"), QString("NA")), 0);
  EXPECT_LT(compareTexts(QString("B"), QString("a")), 0);  // case-sensitive
  EXPECT_LT(compareTexts(QString("ab"), QString("abc")), 0);
  EXPECT_LT(compareNumbers(QString("2.5"), QString("10.2")), 0);
  EXPECT_EQ(compareNumbers(QString("NaN"), QString("0.0")), 0);
  EXPECT_EQ(compareNumbers(QString("Infinity"), QString("0")), 0);
  EXPECT_EQ(compareTexts(std::nullopt, std::nullopt), 0);
  EXPECT_LT(compareTexts(std::nullopt, QString("a")), 0);
  EXPECT_GT(compareNumbers(QString("1"), std::nullopt), 0);
  EXPECT_DOUBLE_EQ(toNumber("1,234.5"), 1234.5);
  EXPECT_DOUBLE_EQ(toNumber("abc"), 0);
}

// A lone number is an exclusive upper bound, so 20 accepts 19.9 but not 20. In a range the lower
// bound counts and the upper one does not: 10-20 takes 10 and refuses 20. Blanks, a plus sign and
// exponents may be used. An open end, a second dash, reversed bounds or text match nothing, and so
// does 1e309, which is too large for a double.
TEST(RangeFilter, BoundsAndUnreadableInput) {
  struct Case {
    const char* base;
    const char* search;
    bool match;
  };
  for (const Case& c :
       {Case{"19.9", "20", true}, Case{"20", "20", false}, Case{"10", "10-20", true},
        Case{"20", "10-20", false}, Case{"15", " 10 - 20 ", true}, Case{"15", "+10-2e1", true},
        Case{"15", "20-10", false}, Case{"5", "-20", false}, Case{"5", "20-", false},
        Case{"5", "1-2-3", false}, Case{"5", "abc", false}, Case{"5", "   ", false},
        Case{"N/S", "1e309", false}}) {
    EXPECT_EQ(RangeFilterType::compare(QString(c.base), QString(c.search)), c.match)
        << c.base << " in '" << c.search << "'";
  }
  EXPECT_FALSE(RangeFilterType::compare(std::nullopt, QString("1e300")));
  EXPECT_EQ(RangeFilterType::title(), "enter range e.g. 0-20");
}

// Blanks in the search term count: a blank and a slash are found in 1610 / 2012, but a blank and
// 16 are not found in 1610/2012.
TEST(TextFilter, CaseInsensitiveUntrimmedContainment) {
  struct Case {
    const char* base;
    const char* search;
    bool match;
  };
  for (const Case& c :
       {Case{"MPB/1610", "mpb", true}, Case{"1610 / 2012", " /", true},
        Case{"1610/2012", " 16", false}, Case{"abc", "  ", false}, Case{"abc", "x", false}}) {
    EXPECT_EQ(CustomTextFilterType::compare(QString(c.base), QString(c.search)), c.match)
        << c.base << " / '" << c.search << "'";
  }
  EXPECT_FALSE(CustomTextFilterType::compare(std::nullopt, QString("a")));
  EXPECT_EQ(CustomTextFilterType::title(), "enter filter term");
}

class GridModelTest : public ::testing::Test {
 protected:
  BeltResultTableModel model{LengthUnit::inch};
  BeltResultFilterProxy proxy;
  // The testers check the model and the proxy as they change, starting before the rows arrive, and
  // the Fatal mode stops the test program at the first breach. They are declared after what they
  // watch.
  QAbstractItemModelTester modelTester{&model,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal};
  QAbstractItemModelTester proxyTester{&proxy,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal};

  void SetUp() override {
    proxy.setSourceModel(&model);
    // The text order of these costs and noise levels differs from their numeric order, and N/S and
    // NA are no numbers at all.
    auto rows = std::make_shared<std::vector<BeltResult>>(
        std::vector<BeltResult>{row("0", "1.00", 100, "72"), row("1", "10.50", 300, "NA"),
                                row("2", "2.35", 200, "100"), row("3", "N/S", 254, "85")});
    (*rows)[1].hasSpecialBushing = true;
    (*rows)[2].isBeltLifeReduced = true;
    model.setRows(rows);
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int r = 0; r < proxy.rowCount(); ++r)
      out.push_back(proxy.index(r, c).data().toString().toStdString());
    return out;
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (int r = 0; r < proxy.rowCount(); ++r)
      out.push_back(proxy.index(r, 0).data(BeltResultTableModel::IdRole).toString().toStdString());
    return out;
  }
};

TEST_F(GridModelTest, HeadersCarryTheUnitLineOnlyOnLengths) {
  EXPECT_EQ(model.columnCount(), 14);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
            "DriveR\nDiameter\nor Teeth\nNumber\n [Inch]");
  EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Center\nDistance\n [Inch]");
  EXPECT_EQ(model.headerData(13, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Drive\nCosts\nIndex");
  BeltResultTableModel mm{LengthUnit::millimetre};
  EXPECT_EQ(mm.headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Overall\nLength\n [mm]");
}

TEST_F(GridModelTest, TriStateSortWithTextAndNumericComparators) {
  const int cost = static_cast<int>(BeltResultColumn::driveConsts);
  // Each call moves the column one step on, from ascending to descending to unsorted, which
  // restores the model's order.
  EXPECT_EQ(proxy.cycleSort(cost), SortState::ascending);
  // The cost index sorts as text, hence 10.50 before 2.35 and N/S behind the digits.
  EXPECT_EQ(column(cost), (std::vector<std::string>{"1.00", "10.50", "2.35", "N/S"}));
  EXPECT_EQ(proxy.cycleSort(cost), SortState::descending);
  EXPECT_EQ(column(cost), (std::vector<std::string>{"N/S", "2.35", "10.50", "1.00"}));
  EXPECT_EQ(proxy.cycleSort(cost), SortState::none);
  EXPECT_EQ(ids(), (std::vector<std::string>{"0", "1", "2", "3"}));
  const int noise = static_cast<int>(BeltResultColumn::noiseLevel);
  proxy.cycleSort(noise);
  EXPECT_EQ(column(noise), (std::vector<std::string>{"100", "72", "85", "NA"}));
  // Numeric columns sort by the stored millimetres, not the inch texts.
  const int centre = static_cast<int>(BeltResultColumn::centerDistance);
  // The centres are 100, 300, 200 and 254 mm for ids 0 to 3, so ascending gives 0, 2, 3, 1. Sorted
  // as inch texts, 10.0 and 11.81 would come before 3.94.
  EXPECT_EQ(proxy.cycleSort(centre), SortState::ascending);
  EXPECT_EQ(ids(), (std::vector<std::string>{"0", "2", "3", "1"}));
  EXPECT_EQ(proxy.sortStateOf(noise), SortState::none);
}

TEST_F(GridModelTest, FiltersTestTheShownTextsAndAllMustMatch) {
  const int centre = static_cast<int>(BeltResultColumn::centerDistance);
  // Of these only 7.87 lies from 5 up to but not including 10, and 10.0 falls on the excluded
  // bound.
  proxy.setColumnFilter(centre, "5-10");  // inches shown: 3.94, 11.81, 7.87, 10.0
  EXPECT_EQ(ids(), (std::vector<std::string>{"2"}));
  // Replaces the column's earlier filter. A lone 12 means below 12, which fits the four rows.
  proxy.setColumnFilter(centre, "12");
  EXPECT_EQ(proxy.rowCount(), 4);
  proxy.setColumnFilter(static_cast<int>(BeltResultColumn::beltPartNumber), "8m-1");
  EXPECT_EQ(ids(), (std::vector<std::string>{"1"}));
  // A dash without a lower bound is unreadable and matches nothing, so the row the part number
  // filter left is hidden too.
  proxy.setColumnFilter(centre, "-1");
  EXPECT_EQ(proxy.rowCount(), 0);
  proxy.clearFilters();
  EXPECT_EQ(proxy.rowCount(), 4);
  proxy.setColumnFilter(centre, "5-10");
  proxy.setColumnFilter(centre, "");  // emptying the field removes the filter
  EXPECT_EQ(proxy.rowCount(), 4);
}

TEST_F(GridModelTest, RowTintsSelectionAndReducedLife) {
  model.setSelectedResultId("0");
  auto tint = [&](int r) { return model.index(r, 3).data(BeltResultTableModel::TintRole).toInt(); };
  EXPECT_EQ(tint(0), static_cast<int>(RowTint::selected));
  EXPECT_EQ(tint(1), static_cast<int>(RowTint::specialBushing));
  // A reduced belt life does not colour the row. It has a role of its own, checked below.
  EXPECT_EQ(tint(2), static_cast<int>(RowTint::white));
  model.setSelectedResultId("1");  // special bushing wins on the selected row
  EXPECT_EQ(tint(1), static_cast<int>(RowTint::specialBushing));
  EXPECT_EQ(tint(0), static_cast<int>(RowTint::white));
  EXPECT_TRUE(model.index(1, 0).data(BeltResultTableModel::SelectedRole).toBool());
  EXPECT_TRUE(model.index(2, 9).data(BeltResultTableModel::ReducedLifeRole).toBool());
  model.setSelectedResultId(std::nullopt);
  for (int r = 0; r < 4; ++r)
    EXPECT_FALSE(model.index(r, 0).data(BeltResultTableModel::SelectedRole).toBool());
}

// The column widths: in proportion to the design widths, a column held at its minimum where its
// share is smaller, the others sharing the rest, and the last column taking the remainder.
TEST(GridColumnWidths, MinimumsAreKeptAndTheRestIsShared) {
  const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
  std::vector<int> none(kBeltResultColumnCount, 0);
  std::vector<int> partNumber = none;
  partNumber[1] = 130;  // more than the column's share of any width below
  struct Case {
    std::vector<int> minimums;
    int available;
  };
  // At 1000 of the design's 1427 the columns shrink to about 0.7 of their width. A minimum of 130
  // for one column then takes space from the others, yet the sum must stay exact.
  for (const Case& c : {Case{none, 1427}, Case{none, 1000}, Case{partNumber, 1000},
                        Case{partNumber, 1240}, Case{partNumber, 700}}) {
    const auto widths = fitColumnWidths(c.minimums, c.available);
    ASSERT_EQ(widths.size(), std::size_t(kBeltResultColumnCount));
    EXPECT_EQ(sum(widths), c.available) << c.available;
    for (int col = 0; col < kBeltResultColumnCount; ++col) {
      EXPECT_GE(widths[std::size_t(col)], c.minimums[std::size_t(col)]) << col;
    }
    // Columns without a minimum keep the design proportions (within the integer rounding).
    const double ratio = double(widths[2]) / columnSpec(BeltResultColumn::driveRDiameter).width;
    EXPECT_NEAR(double(widths[4]) / columnSpec(BeltResultColumn::bushing).width, ratio, 0.02);
  }
  // At the design total every column gets its design width.
  const auto natural = fitColumnWidths(none, 1427);
  for (int col = 0; col < kBeltResultColumnCount; ++col)
    EXPECT_EQ(natural[std::size_t(col)], columnSpec(BeltResultColumn(col)).width) << col;
  // Minimums wider than the space: each column still gets its minimum.
  std::vector<int> wide(kBeltResultColumnCount, 100);
  const auto overflow = fitColumnWidths(wide, 900);
  for (int width : overflow) EXPECT_EQ(width, 100);
}

}  // namespace
}  // namespace quorvel

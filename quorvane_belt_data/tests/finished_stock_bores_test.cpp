#include "quorvane_belt_data/calculation/finished_stock_bores.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quorvane {
namespace {

struct BoreCase {
  const char* what;
  double width;
  int teeth;
  double bore;
  bool expected;
};

void expectBores(std::initializer_list<BoreCase> cases) {
  for (const BoreCase& c : cases) {
    EXPECT_EQ(BeltDriveUtils::isFinishedStockBore(c.width, c.teeth, c.bore), c.expected) << c.what;
  }
}

TEST(FinishedStockBoreTest, NarrowTable) {
  expectBores({BoreCase{"listed bore", 16, 24, 34.925, true},
               BoreCase{"0.005 mm off still matches", 16, 24, 34.93, true},
               BoreCase{"0.005 mm off at width 32", 32, 24, 34.92, true},
               BoreCase{"0.015 mm off does not", 16, 24, 34.94, false},
               BoreCase{"0.015 mm off at width 32", 32, 24, 34.91, false},
               BoreCase{"18 teeth hold only 7/8 in", 16, 18, 28.575, false},
               BoreCase{"26 teeth reach 1 5/8 in", 32, 26, 41.275, true},
               BoreCase{"25 teeth stop at 1 3/8 in", 32, 25, 41.275, false},
               BoreCase{"19 teeth have no entry", 16, 19, 22.225, false}});
}

TEST(FinishedStockBoreTest, WideTable) {
  expectBores({BoreCase{"43 teeth", 70, 43, 73.025, true},
               BoreCase{"42 teeth have no entry", 70, 42, 73.025, false},
               BoreCase{"width 105", 105, 28, 47.625, true},
               BoreCase{"bore between two stock sizes", 105, 36, 50, false}});
}

TEST(FinishedStockBoreTest, MidTable) {
  expectBores({BoreCase{"52.5 mm width is reached", 52.5, 30, 53.975, true},
               BoreCase{"52.5 mm width has no 2 7/8 in bore", 52.5, 30, 73.025, false},
               BoreCase{"52.5 mm width stops at 34 teeth", 52.5, 36, 47.625, false},
               BoreCase{"a rounded-up 53 is not 52.5", 53, 30, 53.975, false}});
}

TEST(FinishedStockBoreTest, OtherWidths) {
  expectBores({BoreCase{"width 35", 35, 24, 22.225, false},
               BoreCase{"width 64", 64, 26, 41.275, false},
               BoreCase{"width 0", 0, 24, 22.225, false}});
}

TEST(IsCloseTest, UsesAStrictHundredthOfAMillimetre) {
  EXPECT_TRUE(BeltDriveUtils::isClose(10, 10.009));
  EXPECT_TRUE(BeltDriveUtils::isClose(10.009, 10));
  EXPECT_FALSE(BeltDriveUtils::isClose(10, 10.011));
  EXPECT_FALSE(BeltDriveUtils::isClose(10.011, 10));
}

}  // namespace
}  // namespace quorvane

// Stock lengths and the quantity that fixes an existing drive's geometry.
#include "quorvel/drive_design/models/stock_length.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quorvel/shared/units.h"

namespace quorvel {
namespace {

TEST(StockLength, LengthsMoveBetweenFieldUnitsAndStockUnits) {
  struct Case {
    LengthUnit unit;
    bool stockInches;
    double length;  // in `unit`
    double stock;   // the same length in stock units
  };
  // The two rows where field and stock units agree must hand the number back unchanged. The other
  // two convert: 2540 mm / 25.4 = 100 in, and 100 in * 25.4 = 2540 mm.
  const Case cases[] = {
      {LengthUnit::millimetre, false, 2540, 2540},
      {LengthUnit::millimetre, true, 2540, 100},
      {LengthUnit::inch, false, 100, 2540},
      {LengthUnit::inch, true, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(unitText(c.unit)) + (c.stockInches ? " stock in" : " stock mm"));
    // One row checks both directions, so the two functions must be inverses of each other. The
    // comparison allows a few units in the last place, since scaling by 25.4 can round.
    EXPECT_DOUBLE_EQ(stockUnitsFrom(c.unit, c.length, c.stockInches), c.stock);
    EXPECT_DOUBLE_EQ(lengthFromStockUnits(c.stock, c.unit, c.stockInches), c.length);
  }
  EXPECT_DOUBLE_EQ(stockUnitsFromMillimetres(2540, true), 100);
  EXPECT_DOUBLE_EQ(stockUnitsFromMillimetres(2540, false), 2540);
}

TEST(StockLength, TheNearestEntryWinsAndTheLaterOneOnATie) {
  const std::vector<double> list{1000, 1100, 1200};
  struct Case {
    std::optional<double> target;
    std::vector<double> list;
    std::optional<double> expected;
  };
  // 1040 lies 40 from 1000 and 60 from 1100, so 1000 wins; 1050 lies 50 from both. Targets beyond
  // either end take the end entry, and a missing target or an empty list gives no length at all.
  const Case cases[] = {
      {1040, list, 1000},       {1060, list, 1100}, {1050, list, 1100},  // a tie: the later entry
      {5000, list, 1200},       {-3, list, 1000},   {std::nullopt, list, std::nullopt},
      {1000, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestStockLength(c.target, c.list), c.expected) << c.target.value_or(-1);
  }
}

TEST(StockLength, ALengthShowsAsAStockLengthWithinItsLastShownDigit) {
  struct Case {
    std::vector<double> list;
    bool stockInches;
    LengthUnit unit;
    double length;
    bool expected;
  };
  // The tolerance applies in the unit shown, not in the stock unit. 1250 mm is 49.2126 in: 49.21
  // is 0.0026 away and passes, 49.22 is 0.0074 away and does not. With stock in inches, 50.004
  // passes and 50.006 fails. An empty list matches nothing, not even a length of 0.
  const Case cases[] = {
      {{1250}, false, LengthUnit::millimetre, 1250, true},
      {{1250},
       false,
       LengthUnit::millimetre,
       1250.005,
       true},  // shows as 1,250.01 but within the band
      {{1250}, false, LengthUnit::millimetre, 1250.02, false},
      {{1250}, false, LengthUnit::inch, 49.21, true},  // 1,250 mm shown in inches
      {{1250}, false, LengthUnit::inch, 49.22, false},
      {{50}, true, LengthUnit::millimetre, 1270, true},  // a stock length in inches, shown in mm
      {{50}, true, LengthUnit::inch, 50.004, true},
      {{50}, true, LengthUnit::inch, 50.006, false},
      {{}, false, LengthUnit::millimetre, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showsAsStockLength(c.list, c.stockInches, c.unit, c.length), c.expected)
        << c.length << " " << unitText(c.unit);
  }
}

TEST(StockLength, TheCalculationQuantityFollowsTheChosenKind) {
  using K = DriveSpecTypeForCalculation;
  struct Case {
    K kind;
    LengthUnit unit;
    bool stockInches;
    CalculationQuantity expected;
  };
  // Centre distance 30, stock length 1250, actual length 40 (in the field's unit).
  const Case cases[] = {
      {K::centerDistance, LengthUnit::millimetre, false, {"centerDistance", 30}},
      {K::centerDistance, LengthUnit::inch, true, {"centerDistance", 762}},
      {K::stockBeltLength,
       LengthUnit::inch,
       false,
       {"stockBeltLength", 1250}},  // no unit plays a part
      {K::actualBeltLength, LengthUnit::inch, false, {"actualBeltLength", 1016}},
      {K::actualBeltLength, LengthUnit::inch, true, {"actualBeltLength", 40}},
      {K::actualBeltLength, LengthUnit::millimetre, true, {"actualBeltLength", 40 / kMmPerInch}},
  };
  for (const Case& c : cases) {
    // The three lengths differ from one another, so picking the wrong one for a kind gives a wrong
    // value as well as a wrong key.
    const auto q = calculationQuantityOf(c.kind, 30, 1250, 40, c.unit, c.stockInches);
    EXPECT_EQ(q.key, c.expected.key) << static_cast<int>(c.kind) << " " << unitText(c.unit);
    EXPECT_DOUBLE_EQ(q.value, c.expected.value) << c.expected.key << " " << unitText(c.unit);
  }
}

}  // namespace
}  // namespace quorvel

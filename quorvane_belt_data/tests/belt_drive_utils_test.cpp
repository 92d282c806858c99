#include "calculation/belt_drive_utils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

TEST(BeltDriveUtils, FilterNearestDimensionIndices) {
  struct Case {
    std::vector<double> values;
    double target;
    FilterResult1 expected;  // lowIndex, highIndex, lowCount, highCount
  };
  const std::vector<double> widths{10, 15, 15, 20};
  const Case cases[] = {
      {widths, 15, {-1, 2, 0, 2}},  // a listed value is high only
      {widths, 12, {0, 2, 1, 2}},
      {widths, 5, {-1, 0, 0, 1}},
      {widths, 25, {3, -1, 1, 0}},
      {widths, 10, {-1, 0, 0, 1}},
      {widths, 20, {-1, 3, 0, 1}},
      {widths, 17.5, {2, 3, 2, 1}},
      {{20, 10, 20, 10}, 12, {3, 2, 2, 2}},  // unsorted lists: last position counts
      {{8}, 8, {-1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BeltDriveUtils::filterNearestDimensionIndices(c.values, c.target), c.expected)
        << "target " << c.target;
  }
}

TEST(BeltDriveUtils, FilterNearestDimensionIndicesNeedsValues) {
  EXPECT_THROW(BeltDriveUtils::filterNearestDimensionIndices({}, 1.0), std::invalid_argument);
}

TEST(BeltDriveUtils, FilterBeltDimensions) {
  struct Case {
    std::vector<double> driver;
    std::vector<double> driven;
    double target;
    FilterResult expected;  // rl, rh, nl, nh, rln, rhn, nln, nhn
  };
  const FilterResult none{-1, -1, -1, -1, -1, -1, -1, -1};
  const Case cases[] = {
      {{10, 20, 30}, {20, 30, 40}, 25, {1, 2, 0, 1, 1, 1, 1, 1}},
      {{10, 20, 30}, {40, 50}, 25, none},
      {{10, 20, 30}, {}, 25, none},
      {{10, 20, 30}, {20, 30, 40}, 20, {-1, 1, -1, 0, 0, 1, 0, 1}},
      {{10, 20, 30}, {20, 30, 40}, 35, {2, -1, 1, -1, 1, 0, 1, 0}},
      {{10, 20, 30}, {20, 30, 40}, 5, {-1, 1, -1, 0, 0, 1, 0, 1}},
      // a value that only one list holds (10, 40) is never low or high
      {{10, 20, 20, 30}, {30, 20, 40}, 25, {2, 3, 1, 0, 2, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BeltDriveUtils::filterBeltDimensions(c.driver, c.driven, c.target), c.expected)
        << BeltDriveUtils::filterBeltDimensions(c.driver, c.driven, c.target).toString();
  }
}

TEST(BeltDriveUtils, FilterResultText) {
  EXPECT_EQ((FilterResult{1, 2, 0, 1, 1, 1, 1, 1}.toString()),
            "FilterResult(rl: 1, rh: 2, nl: 0, nh: 1, rln: 1, rhn: 1, nln: 1, nhn: 1)");
}

}  // namespace
}  // namespace quorvane

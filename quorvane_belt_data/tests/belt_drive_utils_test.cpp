#include "quorvane_belt_data/calculation/belt_drive_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace quorvane {
namespace {

PulleyXY utilsPulley(bool isStandard, double dWidth, double thickness) {
  PulleyXY pulley({.isStandard = isStandard,
                   .diameter = 100,
                   .origin = std::make_shared<Point>(),
                   .serviceFactor = std::make_shared<Point>(),
                   .power = 1,
                   .speed = 1000,
                   .minSpeed = 0,
                   .maxSpeed = 0,
                   .thickness = thickness,
                   .span = std::make_shared<SpanXY>(),
                   .arc = std::make_shared<ArcXY>(),
                   .tensioner = std::make_shared<TensionerXY>(),
                   .dWidth = dWidth});
  return pulley;
}

TEST(BeltDriveUtils, IsFrictionByCode) {
  for (const BeltDriveType& type : BeltDriveType::values()) {
    const int c = type.code;
    const bool expected = c == 1 || (c >= 100 && c <= 132) || (c >= 148 && c <= 154);
    EXPECT_EQ(BeltDriveUtils::isFriction(type), expected) << type.toString();
  }
  EXPECT_TRUE(BeltDriveUtils::isFriction(BeltDriveType::stDravikA));
  EXPECT_TRUE(BeltDriveUtils::isFriction(BeltDriveType::stNaWedgeQzt3V));
  EXPECT_TRUE(BeltDriveUtils::isFriction(BeltDriveType::stNaOstrelPM));
  EXPECT_FALSE(BeltDriveUtils::isFriction(BeltDriveType::stNaZentorXL));
  EXPECT_FALSE(BeltDriveUtils::isFriction(BeltDriveType::stNaLumethC14M));
}

TEST(BeltDriveUtils, VectorArithmetic) {
  const Point sum = BeltDriveUtils::addVectors({{1, 2}, {3, -5}, {0.5, 0.25}});
  EXPECT_DOUBLE_EQ(sum.x, 4.5);
  EXPECT_DOUBLE_EQ(sum.y, -2.75);
  const Point none = BeltDriveUtils::addVectors({});
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  const Point diff = BeltDriveUtils::subVectors({{10, 10}, {3, 4}, {1, -1}});
  EXPECT_DOUBLE_EQ(diff.x, 6);
  EXPECT_DOUBLE_EQ(diff.y, 7);
  const Point single = BeltDriveUtils::subVectors({{5, 5}});
  EXPECT_EQ(single.x, 5);
  EXPECT_EQ(single.y, 5);
  EXPECT_THROW(BeltDriveUtils::subVectors({}), std::invalid_argument);

  const Point unit = BeltDriveUtils::normalize({3, 4});
  EXPECT_DOUBLE_EQ(unit.x, 0.6);
  EXPECT_DOUBLE_EQ(unit.y, 0.8);
  const Point zero = BeltDriveUtils::normalize({0, 0});
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  const Point p = BeltDriveUtils::fltToPoint(1.5, -2);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2);
}

TEST(BeltDriveUtils, OverallWidthPrefersTheStandardFaceWidth) {
  struct Case {
    std::vector<PulleyXY> pulleys;
    double expected;
  };
  const Case cases[] = {
      // standard without face width uses its thickness; a non-standard one never its dWidth
      {{utilsPulley(true, 0, 30), utilsPulley(false, 50, 20)}, 30},
      {{utilsPulley(true, 45, 30), utilsPulley(false, 50, 20)}, 45},
      {{utilsPulley(true, 25, 60)}, 25},
      // a face width not known yet (not-a-number) is no width: the thickness counts
      {{utilsPulley(true, std::nan(""), 38), utilsPulley(true, std::nan(""), 38)}, 38},
      {{utilsPulley(true, std::nan(""), 38), utilsPulley(true, 45, 30)}, 45},
      {{}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BeltDriveUtils::getOverallWidth(c.pulleys), c.expected);
  }
}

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

// The search walks the shared values without gathering them; over random lists (repeats, values
// held by one list only, -1, signed zeros, not-a-number entries and targets) it must give what
// the gathering search gives.
TEST(BeltDriveUtils, FilterBeltDimensionsEqualsTheGatheringSearch) {
  const auto gathering = [](const std::vector<double>& driver, const std::vector<double>& driven,
                            double target) {
    std::vector<double> common;
    for (double r : driver) {
      for (double n : driven) {
        if (r == n) common.push_back(r);
      }
    }
    FilterResult result;
    if (common.empty()) return result;
    const auto [minIt, maxIt] = std::minmax_element(common.begin(), common.end());
    double low = *minIt;
    double high = *maxIt;
    if (target < *minIt) {
      low = -1;
      high = *minIt;
    } else if (target > *maxIt) {
      low = *maxIt;
      high = -1;
    } else {
      for (double v : common) {
        if (v > low && v <= target) low = v;
        if (v < high && v >= target) high = v;
      }
      if (low == high) low = -1;
    }
    const auto locate = [](const std::vector<double>& values, double wanted, int& index,
                           int& count) {
      index = -1;
      count = 0;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == wanted) {
          index = static_cast<int>(i);
          ++count;
        }
      }
    };
    locate(driver, low, result.rl, result.rln);
    locate(driver, high, result.rh, result.rhn);
    locate(driven, low, result.nl, result.nln);
    locate(driven, high, result.nh, result.nhn);
    return result;
  };
  const double nan = std::nan("");
  const std::vector<double> pool{-1, -0.0, 0, 6, 8, 10, 12, 12.5, 16, 20, 25, 32, 40, nan};
  const std::vector<double> targets{-2, -1, -0.0, 0, 5, 6, 7.9, 8, 11, 12.5, 13, 40, 41, nan};
  std::mt19937 random(25);
  std::uniform_int_distribution<std::size_t> size(0, 7);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  int compared = 0;
  for (int n = 0; n < 4000; ++n) {
    std::vector<double> driver(size(random));
    std::vector<double> driven(size(random));
    for (double& v : driver) v = pool[pick(random)];
    for (double& v : driven) v = pool[pick(random)];
    for (double target : targets) {
      ASSERT_EQ(BeltDriveUtils::filterBeltDimensions(driver, driven, target),
                gathering(driver, driven, target))
          << "case " << n << " target " << target;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 4000 * 14);
}

// The per-pair form answers every target of a pulley pair from the shared values found once
// (merged when both lists ascend strictly): over random lists (ascending or not, repeats, values
// of one list only, -1, signed zeros, not-a-number entries) and targets on, between and beyond
// the shared values, it must give what the one-shot search gives for each.
TEST(BeltDriveUtils, SharedDimensionsEqualFilterBeltDimensionsForEveryTarget) {
  const double nan = std::nan("");
  const std::vector<double> pool{-1, -0.0, 0, 1, 2, 3, 4, 6, 8, 10, 12, 12.5, 16, 20, 40, nan};
  std::vector<double> targets{-2, -1, -0.5, -0.0, 0, 0.5, 9.25, 14.5, 17.75, 41, 1e9, nan, -nan};
  for (double v : pool) {
    targets.push_back(v);
    targets.push_back(std::nextafter(v, -1e300));
    targets.push_back(std::nextafter(v, 1e300));
  }
  std::mt19937 random(2527);
  std::uniform_int_distribution<std::size_t> size(0, 12);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  int compared = 0;
  for (int n = 0; n < 3000; ++n) {
    std::vector<double> driver(size(random));
    std::vector<double> driven(size(random));
    for (double& v : driver) v = pool[pick(random)];
    for (double& v : driven) v = pool[pick(random)];
    if (n % 3 == 1) {
      // Ascending lists, as the catalogues give them (the pool is ascending up to its NaN; a
      // list holding both zeros is not strictly ascending).
      const auto ascendingPart = [&] {
        std::vector<double> list;
        for (std::size_t i = 0; i + 1 < pool.size(); ++i) {
          if (random() % 2 == 0) list.push_back(pool[i]);
        }
        return list;
      };
      driver = ascendingPart();
      driven = n % 2 == 0 ? driver : ascendingPart();
    } else if (n % 3 == 2) {
      driven = driver;  // one list for both pulleys
    }
    if (n % 10 == 9) {
      // Long lists sharing more values than a pair holds in place (ascending or shuffled).
      const auto longPart = [&] {
        std::vector<double> list;
        for (int v = 0; v < 40; ++v) {
          if (random() % 4 != 0) list.push_back(v * 0.5);
        }
        if (n % 20 == 19) std::shuffle(list.begin(), list.end(), random);
        return list;
      };
      driver = longPart();
      driven = longPart();
    }
    const BeltDriveUtils::SharedDimensions shared(driver, driven);
    for (double target : targets) {
      ASSERT_EQ(shared.nearest(target),
                BeltDriveUtils::filterBeltDimensions(driver, driven, target))
          << "case " << n << " target " << target << ": " << shared.nearest(target).toString()
          << " instead of "
          << BeltDriveUtils::filterBeltDimensions(driver, driven, target).toString();
      ++compared;
    }
  }
  EXPECT_EQ(compared, 3000 * static_cast<int>(targets.size()));
}

TEST(BeltDriveUtils, FilterResultText) {
  EXPECT_EQ((FilterResult{1, 2, 0, 1, 1, 1, 1, 1}.toString()),
            "FilterResult(rl: 1, rh: 2, nl: 0, nh: 1, rln: 1, rhn: 1, nln: 1, nhn: 1)");
}

}  // namespace
}  // namespace quorvane

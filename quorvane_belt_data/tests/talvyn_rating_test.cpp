// The Talvyn 20M rating chooses its coefficient set by the smaller sprocket's tooth count: the
// first entry of each list up to the catalogue's "Number of teeth", the second above it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/drive_fixtures.h"
#include "support/float_values.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using test_values::kPi;

class TalvynRating20M : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }

  // The sample catalogue with both coefficient sets equal except L, which the second set
  // doubles: the second set rates exactly twice as much. `threshold` replaces "Number of teeth".
  static SyncBeltData catalogue(int threshold) {
    SyncBeltData data = *BeltDataProvider::instance().getTalvynData();
    for (PowerRatingConstant& row : data.powerRatingConstants) {
      if (row.section != "20M") continue;
      for (auto* list : {&row.a, &row.b, &row.c, &row.d, &row.e, &row.f, &row.g, &row.h, &row.x,
                         &row.j, &row.k}) {
        (*list).resize(2);
        *list = TextList({(*list)[0], (*list)[0]});
      }
      row.l = {"1", "2"};
      row.numberOfTeeth = std::to_string(threshold);
    }
    return data;
  }

  // The required width of 20 kW on two equal sprockets of `teeth` teeth at 1000 rpm.
  static double widthFor(int teeth, int threshold) {
    const double diameter = 20 * teeth / kPi;  // 20 mm pitch
    BeltDriveXY drive;
    for (double x : {0.0, 1000.0}) {
      drive.pulleys.push_back(
          test_support::makePulley({.diameter = diameter, .x = x, .power = 20, .speed = 1000}));
      drive.pulleys.back().arc->angle = 180;
    }
    drive.belt.length = 2800;
    drive.belt.designPower = 20;
    drive.belt.theoreticalWidth = -1;
    const SyncBeltData data = catalogue(threshold);
    EXPECT_TRUE(Talvyn::instance().theoreticalCalculation(drive, drive.belt, data,
                                                          BeltDriveType::stNaTalvyn20M))
        << teeth << " " << threshold;
    return drive.belt.theoreticalWidth;
  }
};

TEST_F(TalvynRating20M, TheToothCountChoosesTheCoefficientSet) {
  // Exponent 1: twice the rating needs half the width.
  const double firstSet = widthFor(40, 40);
  ASSERT_GT(firstSet, 0);
  struct Case {
    int teeth;
    int threshold;
    bool secondSet;
  };
  for (const Case& c :
       {Case{40, 41, false}, Case{40, 39, true}, Case{41, 40, true}, Case{39, 40, false}}) {
    const double width = widthFor(c.teeth, c.threshold);
    if (c.teeth == 40) {
      EXPECT_NEAR(width, c.secondSet ? firstSet / 2 : firstSet, 1e-9 * firstSet)
          << c.teeth << " " << c.threshold;
    }
    // Neighbouring tooth counts rate within a few per cent of each other on the same set.
    const double sameSet = c.secondSet ? firstSet / 2 : firstSet;
    EXPECT_NEAR(width / sameSet, 1, 0.1) << c.teeth << " " << c.threshold;
  }
}

}  // namespace
}  // namespace quorvane

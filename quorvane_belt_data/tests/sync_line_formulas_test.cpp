/*
 * Checks the formulas of the three synchronous engines one method at a time, without a full
 * search: noise, power rating, theoretical width and the figures of a saved row. Each test builds
 * a drive by hand, fills in belt fields, calls the engine picked by type code and compares what
 * was written into the drive or appended to the results. The engines are shared and not reset
 * between tests here, so the test that counts rows empties the list first. The rating and row
 * tests load the sample catalogues through their fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "support/test_assets.h"
#include "sync_engine_fixture.h"

namespace quorvane {
namespace {

SynchronousEngine& lineEngineFor(const BeltDriveType& type) {
  if (BeltDriveTypeExtension::isInRange(type, 138, 141)) return Talvyn::instance();
  if (BeltDriveTypeExtension::isInRange(type, 142, 143)) return Morvath::instance();
  return Zentor::instance();
}

TEST(SyncLineNoise, BandsByLineSectionAndWidth) {
  const double x = std::log(1000.0);  // 5.08 m/s is 1000 ft/min
  struct Case {
    const BeltDriveType* type;
    double width;
    double expected;  // at 1000 ft/min
  };
  // The expected noise is a factor times the logarithm of the speed plus a part for the width. The
  // first row gives 7.32 x 6.9078 - 1.50 + 8.5 = 57.56. Some widths sit at a change of band, such
  // as 119 and 120 mm; the two Zentor L formulas agree at 19.05 mm, where 4 / 25.4 x 19.05 + 13 =
  // 16.
  const Case cases[] = {
      {&BeltDriveType::stNaZentorXL, 9.53, 7.32 * x - 4 / 25.4 * 9.53 + 8.5},
      {&BeltDriveType::stNaZentorL, 19.05, 7.32 * x + 16},  // both bands meet at 19.05
      {&BeltDriveType::stNaZentorL, 12.7, 7.32 * x + 4 / 25.4 * 12.7 + 13},
      {&BeltDriveType::stNaZentorH, 25.4, 7.32 * x + 7 / 25.4 * 25.4 + 15},
      {&BeltDriveType::stNaZentorH, 20, 7.32 * x + 20 / 25.4 * 20 + 1.9999999999999982},
      {&BeltDriveType::stNaZentorH, 76.2, 7.32 * x + 6.5 / 25.4 * 76.2 + 14.000000000000002},
      {&BeltDriveType::stNaZentorXH, 76.2, 10.69 * x + 0.5 / 25.4 * 76.2 + 11},
      {&BeltDriveType::stNaZentorXXH, 100, 10.69 * x + 0.5 / 25.4 * 100 + 13.5},
      {&BeltDriveType::stNaMorvath8M, 20, 7.32 * x + 19},
      {&BeltDriveType::stNaMorvath8M, 25, 7.32 * x + 0.5 * 25 + 9},
      {&BeltDriveType::stNaMorvath8M, 30, 7.32 * x + 0.6 * 30 + 6},
      {&BeltDriveType::stNaMorvath14M, 85, 10.69 * x + 0.1 * 85 - 3},
      {&BeltDriveType::stNaMorvath14M, 119, 10.69 * x + 0.1 * 119 - 3},
      {&BeltDriveType::stNaMorvath14M, 120, 10.69 * x + 0.05 * 120 + 3},
      {&BeltDriveType::stNaTalvyn5M, 15, 7.32 * x + 8},
      {&BeltDriveType::stNaTalvyn8M, 50, 7.32 * x + 26},
      {&BeltDriveType::stNaTalvyn14M, 115, 10.69 * x + 5.5},
      {&BeltDriveType::stNaTalvyn20M, 290, 10.69 * x + 12.5},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = testing::makeDrive(50, 80, 500);
    drive.belt.speed = 5.08;
    drive.belt.width = c.width;
    lineEngineFor(*c.type).noiseCalculation(*c.type, drive);
    EXPECT_NEAR(drive.belt.noise, c.expected, 1e-9) << c.type->name() << " " << c.width;
  }

  // Talvyn examples: 5M 15 mm at 10 m/s is about 63.5; 14M 40 mm at 20 m/s just below 85.
  BeltDriveXY drive = testing::makeDrive(50, 80, 500);
  // 10 m/s is 1968.5 ft/min, so the 5M formula gives 7.32 x 7.585 + 8 = 63.52.
  drive.belt.speed = 10;
  drive.belt.width = 15;
  Talvyn::instance().noiseCalculation(BeltDriveType::stNaTalvyn5M, drive);
  EXPECT_NEAR(drive.belt.noise, 63.5, 0.05);
  drive.belt.speed = 20;
  drive.belt.width = 40;
  Talvyn::instance().noiseCalculation(BeltDriveType::stNaTalvyn14M, drive);
  // With the factor 10.69 of the table, the speed term alone is 88.49 at 20 m/s, so the 40 mm
  // width has to take off between 3.5 and 4.5.
  EXPECT_LT(drive.belt.noise, 85);
  EXPECT_GT(drive.belt.noise, 84);

  // Another line's type leaves the noise as it was.
  drive.belt.noise = 12;
  Morvath::instance().noiseCalculation(BeltDriveType::stNaZentorH, drive);
  Zentor::instance().noiseCalculation(BeltDriveType::stNaTalvyn8M, drive);
  Talvyn::instance().noiseCalculation(BeltDriveType::stNaMorvath8M, drive);
  EXPECT_EQ(drive.belt.noise, 12);
}

class SyncLineRating : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
};

// A 1:1 drive on two 30-tooth pulleys of the section at 1750 rpm, 180 degrees of wrap.
BeltDriveXY ratingDrive(double pitch, double teeth, double length) {
  // 30 teeth of 8 mm give 76.39 mm, which at 1750 rpm is a belt speed of 7 m/s. Speed, length and
  // wrap are set directly because no search runs here to fill them in.
  const double d = pitch * teeth / SyncEngineMath::kPi;
  BeltDriveXY drive = testing::makeDrive(d, d, 500);
  for (PulleyXY& p : drive.pulleys) p.arc->angle = 180;
  drive.belt.speed = SyncEngineMath::beltSpeed(1750, d);
  drive.belt.length = length;
  return drive;
}

TEST_F(SyncLineRating, RealisticMagnitudesAndInverse) {
  struct Case {
    const BeltDriveType* type;
    double pitch;
    double width;
    double length;
    double low;
    double high;  // kW
  };
  // The lengths are whole numbers of teeth, such as 1200 / 8 = 150 and 254 / 5.08 = 50. The power
  // limits are wide and catch a wrong order of magnitude, not a small change in a rating.
  const Case cases[] = {
      {&BeltDriveType::stNaTalvyn8M, 8, 20, 1200, 2, 10},
      {&BeltDriveType::stNaTalvyn5M, 5, 15, 800, 0.5, 4},
      {&BeltDriveType::stNaTalvyn14M, 14, 40, 2100, 10, 60},
      {&BeltDriveType::stNaTalvyn20M, 20, 115, 4200, 30, 400},
      {&BeltDriveType::stNaMorvath8M, 8, 21, 1200, 2, 15},
      {&BeltDriveType::stNaMorvath14M, 14, 37, 2100, 10, 80},
      {&BeltDriveType::stNaZentorXL, 5.08, 9.53, 254, 0.05, 0.5},
      {&BeltDriveType::stNaZentorL, 9.525, 19.05, 762, 0.3, 3},
      {&BeltDriveType::stNaZentorH, 12.7, 25.4, 1143, 1, 8},
      {&BeltDriveType::stNaZentorXH, 22.225, 101.6, 2489.2, 10, 80},
      {&BeltDriveType::stNaZentorXXH, 31.75, 127, 3556, 20, 250},
  };
  for (const Case& c : cases) {
    SynchronousEngine& engine = lineEngineFor(*c.type);
    BeltDriveXY drive = ratingDrive(c.pitch, 30, c.length);
    drive.belt.width = c.width;
    engine.powerRatingCalculation(drive, *c.type);
    const double rated = drive.belt.ratedPower;
    EXPECT_GT(rated, c.low) << c.type->name();
    EXPECT_LT(rated, c.high) << c.type->name();

    // The theoretical width of that power is the width itself.
    drive.belt.designPower = rated;
    // No real width is negative, so a call that writes nothing fails the comparison below.
    drive.belt.theoreticalWidth = -1;
    // The method returns true when it has found a width, hence the negation. The catalogue must
    // belong to the engine's own line, so it is picked by the same code ranges as in
    // lineEngineFor.
    const bool refused = !lineEngineFor(*c.type).theoreticalCalculation(
        drive, drive.belt,
        *(BeltDriveTypeExtension::isInRange(*c.type, 138, 141)
              ? BeltDataProvider::instance().getTalvynData()
          : BeltDriveTypeExtension::isInRange(*c.type, 142, 143)
              ? BeltDataProvider::instance().getMorvathData()
              : BeltDataProvider::instance().getZentorData()),
        *c.type);
    EXPECT_FALSE(refused);
    EXPECT_NEAR(drive.belt.theoreticalWidth, c.width, 1e-9) << c.type->name();
  }
}

TEST_F(SyncLineRating, ForeignTypesAndExhaustedRatings) {
  const auto talvyn = BeltDataProvider::instance().getTalvynData();
  const auto morvath = BeltDataProvider::instance().getMorvathData();
  BeltDriveXY drive = ratingDrive(8, 30, 1200);
  drive.belt.width = 20;
  drive.belt.ratedPower = 7;
  drive.belt.designPower = 3;
  // Another line's type: no width, no rating written.
  EXPECT_FALSE(Talvyn::instance().theoreticalCalculation(drive, drive.belt, *talvyn,
                                                         BeltDriveType::stNaMorvath8M));
  Talvyn::instance().powerRatingCalculation(drive, BeltDriveType::stNaMorvath8M);
  EXPECT_EQ(drive.belt.ratedPower, 7);
  EXPECT_FALSE(Morvath::instance().theoreticalCalculation(drive, drive.belt, *morvath,
                                                          BeltDriveType::stNaTalvyn8M));
  // A belt speed at which the centrifugal tension eats the rating: refused, rated negative.
  drive.belt.speed = 400;
  // Centrifugal tension grows with the square of the speed: 400 m/s against the 7 m/s of
  // ratingDrive makes it about 3265 times as large. The 5 shows that a refusal leaves the old
  // width in place.
  drive.belt.theoreticalWidth = 5;
  EXPECT_FALSE(Talvyn::instance().theoreticalCalculation(drive, drive.belt, *talvyn,
                                                         BeltDriveType::stNaTalvyn8M));
  EXPECT_EQ(drive.belt.theoreticalWidth, 5);
  // Unlike the width, the rating is written even when it is negative, so a caller has to look at
  // the sign.
  Talvyn::instance().powerRatingCalculation(drive, BeltDriveType::stNaTalvyn8M);
  EXPECT_LT(drive.belt.ratedPower, 0);
  // Pulleys without a diameter give no tooth count: no rating at all.
  BeltDriveXY empty = ratingDrive(8, 30, 1200);
  // Comparisons with NaN are false, so a plain range check on the diameter would not stop it. A
  // new drive is used because the first one now runs at 400 m/s.
  for (PulleyXY& p : empty.pulleys) p.diameter = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Talvyn::instance().theoreticalCalculation(empty, empty.belt, *talvyn,
                                                         BeltDriveType::stNaTalvyn8M));
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST_F(SyncLineRating, LineSettingsOfTheResultRow) {
  struct Case {
    const BeltDriveType* type;
    double pitch;
    double length;
    double width;
    const char* name;
    const char* designation;
    double newBeltFactor;
    double modulus;  // of the line's modulus column in the sample catalogue
  };
  // Zentor names count tenths of an inch for the length and hundredths for the width: 1270 mm
  // becomes 500 and 25.4 mm becomes 100. The Morvath name carries a rounded width, 84.6 mm as 85.
  const Case cases[] = {
      {&BeltDriveType::stNaTalvyn8M, 8, 1800, 30, "Talvyn", "1800-8M-30", 1.4, 0.8},
      {&BeltDriveType::stNaMorvath8M, 8, 1600, 21, "Morvath", "1600 8M ZQF 21", 1.4, 0.8},
      {&BeltDriveType::stNaMorvath14M, 14, 875, 84.6, "Morvath", "875 14M ZQF 85", 1.4, 1.4},
      {&BeltDriveType::stNaZentorH, 12.7, 1270, 25.4, "Zentor", "500 H 100", 1.25, 1.27},
      {&BeltDriveType::stNaZentorXL, 5.08, 254, 6.35, "Zentor", "100 XL 25", 1.25, 0.508},
  };
  for (const Case& c : cases) {
    SynchronousEngine& engine = lineEngineFor(*c.type);
    // saveResult appends to the list of a shared engine, so rows of an earlier case would spoil
    // the count of one.
    engine.results.clear();
    BeltDriveXY drive = ratingDrive(c.pitch, 30, c.length);
    drive.belt.width = c.width;
    drive.belt.ratedPower = 6;
    drive.belt.isStandardLength = true;
    for (PulleyXY& p : drive.pulleys) p.span->length = 6400;  // plain deflection 100 mm
    ResultTask task;
    task.power = 0.001;  // a small pull keeps the force at s/64 below 650 N
    task.teethInMesh = 15;
    engine.saveResult(task, drive, *c.type);
    ASSERT_EQ(engine.results.size(), 1u) << c.designation;
    const SolutionData& row = engine.results.back();
    EXPECT_EQ(row.beltTypeName, c.name);
    EXPECT_EQ(row.beltPartNumber, c.designation);
    EXPECT_NEAR(row.installationTension.item1, c.newBeltFactor * row.installationTension.item2,
                1e-9);
    const double stretch = c.width * c.modulus * 6400 / c.length;
    // 16.00781 is h / 2q for the 6400 mm span pressed in by q = 100 mm: h = sqrt(100 x 100 + 3200
    // x 3200) = 3201.56, divided by 200. The new-belt tension, the larger of the two, decides
    // which branch applies.
    if ((row.installationTension.item1 + stretch) / 16.00781 <= 650) {
      EXPECT_NEAR(row.tensionForce.item2, (row.installationTension.item2 + stretch) / 16.00781,
                  1e-6)
          << c.designation;
      EXPECT_EQ(row.tensionDeflection, 100);
    } else {
      // The search has run: the forces belong to its deflection, with the deflected stretch.
      const double q = row.tensionDeflection;
      const double h = std::sqrt(q * q + 6400.0 * 6400 / 4);
      // The stretch comes from how far two halves of length h exceed the span; at q = 100 that is
      // 2 x 3201.56 - 6400 = 3.12 mm.
      const double deflected = c.width * c.modulus * (2 * h - 6400) / c.length;
      EXPECT_NEAR(row.tensionForce.item2, (row.installationTension.item2 + deflected) * 2 * q / h,
                  1e-6)
          << c.designation;
    }
  }
}

}  // namespace
}  // namespace quorvane

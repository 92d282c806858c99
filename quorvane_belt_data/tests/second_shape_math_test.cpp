/*
 * Checks the Brenzo, Lumeth and Quessar formulas for base rating, belt width, noise, bushing
 * strength and designation text. Most expected ratings are worked out again inside the test from
 * constants built on the spot, so a changed term in the calculation shows up as a difference. Only
 * the noise band tables come from the calculation code itself. The tests share no state and can
 * run in any order.
 */
#include "quorvane_belt_data/calculation/second_shape_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "support/float_values.h"

namespace quorvane {
namespace {

using namespace SecondShapeMath;
using test_values::kNaN;

TEST(SecondShapeMath, BrenzoBaseRatingFromPullTorqueAndSpeed) {
  const BrenzoConstants k{
      .w = 0.05, .tw1 = 12, .a = 270, .b = -0.05, .c = -0.01, .d = 3, .e = 4, .f = 22};
  struct Case {
    double teeth, n, diameter, speed;
  };
  const Case cases[] = {{22, 1750, 56.02, 5.13}, {30, 1450, 76.39, 5.8}, {80, 300, 203.72, 3.2}};
  for (const Case& c : cases) {
    const double fc = 0.05 * std::pow(c.speed / 0.3048, 2) / 32.2;
    // The tooth term is a parabola in teeth - F. For 30 teeth it adds 8 * (-0.08 + 3) = 23.36, for
    // 22 teeth nothing.
    const double fe =
        270 * std::pow(c.n, -0.05) + (c.teeth - 22) * (-0.01 * (c.teeth - 22) + 3) + 4 - fc;
    EXPECT_NEAR(brenzoBaseRating(k, c.teeth, c.n, c.diameter, c.speed),
                fe * 0.5 * c.diameter * c.n / 2145903, 1e-12)
        << c.teeth;
  }
  // At T = F1 the tooth term vanishes; a centrifugal pull above the rest makes the rating negative.
  const double atF = brenzoBaseRating(k, 22, 1000, 56.02, 0);
  EXPECT_NEAR(atF, (270 * std::pow(1000.0, -0.05) + 4) * 0.5 * 56.02 * 1000 / 2145903, 1e-12);
  // The pull is about 191 + 4 = 195 here, while the centrifugal part at speed 200 is about 669.
  // The rating must stay negative and not be cut off at zero.
  EXPECT_LT(brenzoBaseRating(k, 22, 1000, 56.02, 200), 0);
}

TEST(SecondShapeMath, LumethBaseRatingIsAPowerLawOfSpeedAndTeeth) {
  const LumethConstants k{.lkf = 1.05, .tw1 = 20, .a = 0.000855, .b = 0.85, .c = 1.1};
  EXPECT_NEAR(lumethBaseRating(k, 28, 1750),
              1.05 * 0.000855 * std::pow(1750.0, 0.85) * std::pow(28.0, 1.1), 1e-12);
  // Doubling the teeth multiplies the rating by 2^C.
  EXPECT_NEAR(lumethBaseRating(k, 56, 1750) / lumethBaseRating(k, 28, 1750), std::pow(2.0, 1.1),
              1e-12);
}

TEST(SecondShapeMath, QuessarToothShortfallOnlyBelowMt) {
  const QuessarConstants k{
      .w = 0, .bw = 16, .mt = 22, .a = 900, .b = 65, .c = 1300, .d = 200, .e = 0};
  // With E = 0 and no weight the factor k is 1 - shortfall / 100.
  const double at = quessarBaseRating(k, 22, 1750, 7);
  // Teeth above MT earn no bonus, so 23 teeth rate exactly like 22.
  EXPECT_DOUBLE_EQ(quessarBaseRating(k, 23, 1750, 7), at);
  EXPECT_NEAR(quessarBaseRating(k, 21, 1750, 7), at * 0.99, 1e-12);
  EXPECT_NEAR(at, std::pow(900.0, 65.0 / 3050) * 200 * 7 / 224.8089, 1e-12);
}

TEST(SecondShapeMath, QuessarToothTermVanishesAt80Teeth) {
  const QuessarConstants k{
      .w = 0.0667, .bw = 16, .mt = 22, .a = 900, .b = 65, .c = 1300, .d = 200, .e = 0.12};
  const double v = 20;
  const double fc = 0.0667 * std::pow(v / 0.3048, 2) / 32.2;
  EXPECT_NEAR(quessarBaseRating(k, 80, 3000, v),
              (std::pow(900.0, 65.0 / 4300) * 200 - fc) * v / 224.8089, 1e-12);
  // The tooth term 6400 / teeth - 80 is zero at 80 teeth. At 30 teeth it is 133.33, which times
  // 0.12 / 100 gives 0.16, so the factor is 0.84. It scales the pull only, before the centrifugal
  // part is subtracted.
  const double k30 = 1 - (6400.0 / 30 - 80) * 0.12 / 100;
  EXPECT_NEAR(quessarBaseRating(k, 30, 3000, v),
              (k30 * std::pow(900.0, 65.0 / 4300) * 200 - fc) * v / 224.8089, 1e-12);
}

TEST(SecondShapeMath, WidthAndPowerAreInverse) {
  // A design power equal to the rating gives exactly the reference width, and a belt of the
  // theoretical width is rated at the design power.
  struct Case {
    double ref, design, rating;
  };
  const Case cases[] = {{12, 7.3, 7.3}, {20, 15, 6.1}, {35, 2.2, 9.7}, {16, 0.3, 0.7}};
  for (const Case& c : cases) {
    if (c.design == c.rating) {
      EXPECT_EQ(referenceWidthForPower(c.ref, c.design, c.rating), c.ref);
      EXPECT_EQ(quessarWidthForPower(c.design, c.ref, c.rating), c.ref);
    }
    // The two width functions take the reference width and the design power in opposite order;
    // swapped arguments would still compile, as all are doubles.
    const double w = referenceWidthForPower(c.ref, c.design, c.rating);
    EXPECT_NEAR(powerForWidth(c.rating, w, c.ref), c.design, 1e-12);
    EXPECT_NEAR(quessarWidthForPower(c.design, c.ref, c.rating), w, 1e-12);
  }
}

TEST(SecondShapeMath, BrenzoNoiseBandsJoinWithoutSteps) {
  // The width term c * w + d has the same value on both sides of every bound.
  struct Case {
    const SyncEngineMath::NoiseBand* bands;
    std::size_t count;
    double width;
    double widthTerm;
  };
  const Case cases[] = {
      {kNoise8mm.data(), 3, 21, 17.7},  {kNoise8mm.data(), 3, 36, 21.0},
      {kNoise14mm.data(), 4, 37, -1.0}, {kNoise14mm.data(), 4, 68, 0.0},
      {kNoise14mm.data(), 4, 90, 5.0},
  };
  const double speed = 10;
  for (const Case& c : cases) {
    std::span<const SyncEngineMath::NoiseBand> bands(c.bands, c.count);
    // The speed part is taken from the first band and subtracted for every width, so the check
    // also needs the other bands to share that b.
    const double slope = bands[0].b * std::log(speed / 0.00508);
    EXPECT_NEAR(SyncEngineMath::noiseFromBands(bands, speed, c.width) - slope, c.widthTerm, 1e-9)
        << c.width;
    // Just below the bound the neighbouring band applies. The tolerance is wider because the width
    // itself has moved by 1e-9.
    EXPECT_NEAR(SyncEngineMath::noiseFromBands(bands, speed, c.width - 1e-9) - slope, c.widthTerm,
                1e-6)
        << c.width;
  }
}

TEST(SecondShapeMath, QuessarNoiseByFormulaAndAbove10000FeetPerMinute) {
  const double at9000 = 9000 * 0.00508;  // formula: -40.5 + s * 9000 + width term
  const double above = 10001 * 0.00508;
  struct Case {
    QuessarSection section;
    double speed, width, expected;
  };
  // Above 10000 feet per minute the level moves in width steps: for m14, 51.9 still gives the 95
  // of width 35, while 52 already gives the 97 of 52.5.
  const Case cases[] = {
      {QuessarSection::m8, at9000, 32, 49.5 + 41},  {QuessarSection::m8, above, 32, 91},
      {QuessarSection::m8, at9000, 16, 49.5 + 34},  {QuessarSection::m8, above, 16, 84},
      {QuessarSection::m8, above, 48, 95},          {QuessarSection::m8, above, 64, 98},
      {QuessarSection::m14, above, 35, 95},         {QuessarSection::m14, above, 52.5, 97},
      {QuessarSection::m14, above, 52, 97},         {QuessarSection::m14, above, 51.9, 95},
      {QuessarSection::m14, above, 70, 100},        {QuessarSection::m14, above, 105, 105},
      {QuessarSection::m14, at9000, 52.5, 54 + 42}, {QuessarSection::m14, at9000, 70, 54 + 45},
      {QuessarSection::m14, at9000, 35, 54 + 40},   {QuessarSection::m8, 0, 48, 44.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(quessarNoise(c.section, c.speed, c.width), c.expected, 1e-6)
        << c.speed << " " << c.width;
  }
}

TEST(SecondShapeMath, BushingTooWeakOnlyBelowThePower) {
  struct Case {
    double g, speed, power;
    bool weak;
  };
  // A bushing is weak only when g * speed is strictly below the power: 0.0408 * 1000 carries 40.8
  // but not 40.81. A g of 999 passes although 999 * 10 is far below 1e9, so it stands outside the
  // check, and NaN is never weak.
  const Case cases[] = {
      {999, 10, 1e9, false},   {0.0408, 1000, 40.8, false}, {0.0408, 1000, 40.81, true},
      {0, 1450, 0.1, true},    {0, 1450, 0, false},         {0.0142, 1450, 7.5, false},
      {0.0524, 300, 30, true}, {kNaN, 1000, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bushingTooWeak(c.g, c.speed, c.power), c.weak) << c.g << " " << c.power;
  }
}

TEST(SecondShapeMath, Designations) {
  EXPECT_EQ(brenzoDesignation("8XVP", 1800, 30), "8XVP 1800 30");
  // Halves round up: 36.5 becomes 37, where rounding to even would give 36.
  EXPECT_EQ(brenzoDesignation("NWK14M", 2449.5, 36.5), "NWK14M 2450 37");
  EXPECT_EQ(quessarDesignation("S", 1800), "S-1800");
  EXPECT_EQ(quessarDesignation("", 1799.5), "-1800");
}

}  // namespace
}  // namespace quorvane

#include "quorvane_belt_data/calculation/sync_engine_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using namespace SyncEngineMath;
using test_values::kNaN;

TEST(SyncEngineMath, SpeedUpIncrementFollowsTheRatioSteps) {
  struct Case {
    double ratio;
    double midStep;
    double expected;
  };
  const Case cases[] = {
      {1.0, 0.1, 0},    {1.2, 0.1, 0},           {0.8, 0.1, 0},   {0.7, 0.1, 0.1},
      {0.7, 0.0, 0},    {0.571428571, 0.1, 0.1}, {0.5, 0.1, 0.2}, {0.4, 0.1, 0.2},
      {0.39, 0.0, 0.3}, {0.285714286, 0.1, 0.3}, {0.2, 0.0, 0.4}, {kNaN, 0.1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(speedUpIncrement(c.ratio, c.midStep), c.expected) << c.ratio;
  }
}

TEST(SyncEngineMath, SpeedWindowIncludesItsBounds) {
  const SpeedWindow window = SpeedWindow::of(1000, 3, 5);
  struct Case {
    double speed;
    bool inside;
  };
  const Case cases[] = {{970, true},     {1050, true},     {1000, true},
                        {969.99, false}, {1050.01, false}, {kNaN, false}};
  for (const Case& c : cases) EXPECT_EQ(window.contains(c.speed), c.inside) << c.speed;
}

TEST(SyncEngineMath, SelectionChartRayCasting) {
  // A square from (0, 2) to (2, 4) and a triangle.
  const std::vector<ChartVertex> square{{0, 2}, {2, 2}, {2, 4}, {0, 4}};
  const std::vector<ChartVertex> triangle{{0, 0}, {4, 0}, {0, 4}};
  struct Case {
    const std::vector<ChartVertex>* chart;
    double x;
    double y;
    bool inside;
  };
  const Case cases[] = {
      {&square, 1, 3, true},   {&square, 3, 3, false},   {&square, -1, 3, false},
      {&square, 1, 5, false},  {&square, 1, 2, true},    {&square, 1, 4, false},
      {&triangle, 1, 1, true}, {&triangle, 3, 3, false}, {&triangle, 1.9, 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(insideSelectionChart(*c.chart, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(insideSelectionChart({}, 1, 1));
}

TEST(SyncEngineMath, MarginBandIncludesBothEnds) {
  struct Case {
    double margin;
    bool inBand;
  };
  const Case cases[] = {{-0.05, true}, {3.5, true},   {0, true},  {-0.0501, false},
                        {3.51, false}, {kNaN, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(marginInBand(c.margin), c.inBand) << c.margin;
  EXPECT_DOUBLE_EQ(serviceFactorMargin(15, 10, 1.5), 0);
  EXPECT_TRUE(std::isnan(serviceFactorMargin(0, 0, 1)));
}

TEST(SyncEngineMath, TeethAndTeethInMesh) {
  const auto d = diameterAtWholeTeeth(100, 8);
  ASSERT_TRUE(d.has_value());
  EXPECT_NEAR(*d, 8 * 39 / kPi, 1e-12);
  EXPECT_NEAR(*d, 99.31, 0.01);
  EXPECT_FALSE(diameterAtWholeTeeth(100, 0).has_value());
  EXPECT_FALSE(toothCount(100, 0).has_value());
  EXPECT_EQ(toothCount(8 * 30 / kPi, 8), 30);

  struct Case {
    std::int64_t teeth;
    double angle;
    int expected;
  };
  const Case cases[] = {{30, 170, 14}, {20, 170, 9}, {27, 170, 12}, {36, 180, 18}, {10, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(teethInMesh(c.teeth, c.angle), c.expected);
  EXPECT_FALSE(teethInMesh(30, kNaN).has_value());
  EXPECT_TRUE(std::isnan(minOrNaN(1, kNaN)));
  EXPECT_TRUE(std::isnan(maxOrNaN(kNaN, 1)));
}

TEST(SyncEngineMath, ZentorRatingAndWidthAreInverse) {
  const double at99 = zentorBaseRating(0.01, 1, 1e-7, 50, 99);
  const double plain99 = 0.01 * 50 * 0.099 * (1 + 1e-7 * std::pow(50 * 0.099, 2));
  EXPECT_NEAR(at99, plain99 * 0.99, 1e-15);
  const double at100 = zentorBaseRating(0.01, 1, 1e-7, 50, 100);
  EXPECT_DOUBLE_EQ(at100, 0.01 * 50 * 0.1 * (1 + 1e-7 * std::pow(50 * 0.1, 2)));

  EXPECT_EQ(zentorWidthForPower(3.2, 3.2, 25.4), 25.4);
  EXPECT_EQ(zentorPowerForWidth(3.2, 25.4, 25.4), 3.2);
  EXPECT_EQ(zentorWidthForPower(0, 3.2, 25.4), 0);
  const double width = zentorWidthForPower(5, 3.2, 25.4);
  EXPECT_NEAR(zentorPowerForWidth(3.2, width, 25.4), 5, 1e-12);
}

TEST(SyncEngineMath, MorvathToothTermAndInverse) {
  MorvathConstants k{0.05, 800, 60, 1200, 335, 0.15, 1, 1, 1.1};
  const double n = 1750;
  const double v = 5;
  const double centrifugal = k.w * std::pow(v / 0.3048, 2) / 32.2;
  const double base = std::exp(k.f / n) * std::pow(k.a, k.b / (n + k.c)) * k.d;
  EXPECT_NEAR(morvathBaseRating(k, 80, n, v), (base - centrifugal) * v / 224.8089, 1e-12);
  EXPECT_NEAR(morvathBaseRating(k, 40, n, v),
              (base * (1 - 80 * k.e / 100) - centrifugal) * v / 224.8089, 1e-12);
  // Above a certain speed the centrifugal term eats the whole rating.
  EXPECT_LT(morvathBaseRating(k, 30, n, 200), 0);

  const double rating = 0.2;
  EXPECT_NEAR(morvathWidthForPower(rating * k.k, rating, k), 1, 1e-15);
  EXPECT_DOUBLE_EQ(morvathPowerForWidth(rating, 1, k), rating * k.k);
  const double w = morvathWidthForPower(4, rating, k);
  EXPECT_NEAR(morvathPowerForWidth(rating, w, k), 4, 1e-12);
}

TEST(SyncEngineMath, TalvynSectionFormulas) {
  const Talvyn20MCoefficients none{};
  // 5M: below 30 teeth each missing tooth subtracts a fifth of the centrifugal tension.
  const double v = 20;
  const double fc5 = 0.04 * std::pow(v / 0.3048, 2) / 32.2;
  auto fe5 = [&](double t) {
    return (1 - (6400 / t - 80) * 0.21 / 100) * std::exp(1 / 1750.0) *
           std::pow(1100, 150 / (1750 + 1800 - 9500 / t)) * 104;
  };
  EXPECT_NEAR(talvynBaseRating(TalvynSection::m5, 30, 1750, v, 0, none),
              (fe5(30) - fc5) * v / 224.8089, 1e-9);
  EXPECT_NEAR(talvynBaseRating(TalvynSection::m5, 25, 1750, v, 0, none),
              (fe5(25) - 2 * fc5) * v / 224.8089, 1e-9);

  // 8M: no penalty at 25 and 26 teeth, 5/100 more at 20 teeth.
  auto k8 = [&](double t) {
    const double fc = 0.06535 * std::pow(5 / 0.3048, 2) / 32.2;
    return (talvynBaseRating(TalvynSection::m8, t, 1750, 5, 0, none) * 224.8089 / 5 + fc) /
           (std::exp(1 / 1750.0) * std::pow(800, 60 / 2950.0) * 335);
  };
  EXPECT_NEAR(k8(25), 1 - (6400 / 25.0 - 80) * 0.15 / 100, 1e-12);
  EXPECT_NEAR(k8(26), 1 - (6400 / 26.0 - 80) * 0.15 / 100, 1e-12);
  EXPECT_NEAR(k8(20), 1 - ((6400 / 20.0 - 80) * 0.15 + 5) / 100, 1e-12);

  // A 20 mm 8M belt on a 30-tooth pulley at 1750 rpm carries a few kW.
  const double d30 = 8 * 30 / kPi;
  const double v30 = beltSpeed(1750, d30);
  const double rating8 = talvynBaseRating(TalvynSection::m8, 30, 1750, v30, d30, none);
  const double p20 = talvynPowerForWidth(TalvynSection::m8, rating8, 20, 0, 0);
  EXPECT_GT(p20, 2);
  EXPECT_LT(p20, 10);

  // Width and power are inverse; the 8M factor is 0.99 at 20 mm, the 14M factor 1 at 40 mm.
  EXPECT_NEAR(talvynWidthForPower(TalvynSection::m8, 3, 3, 0, 0), 20 * 1.16 / 1.15, 1e-12);
  EXPECT_NEAR(talvynWidthForPower(TalvynSection::m14, 3, 3, 0, 0), 40, 1e-12);
  EXPECT_NEAR(talvynWidthForPower(TalvynSection::m5, 3, 3, 15, 1.1), 15, 1e-12);
  EXPECT_NEAR(talvynPowerForWidth(TalvynSection::m8, 1, 20, 0, 0), 0.99, 1e-12);
  for (TalvynSection s :
       {TalvynSection::m5, TalvynSection::m8, TalvynSection::m14, TalvynSection::m20}) {
    const double w = talvynWidthForPower(s, 7, 2, 30, 1.05);
    EXPECT_NEAR(talvynPowerForWidth(s, 2, w, 30, 1.05), 7, 1e-9);
  }

  // 20M below 100 rpm: rated as at 100 rpm and scaled linearly; sets by tooth count are chosen
  // by the caller.
  Talvyn20MCoefficients k20{1, 0.01, 1e-5, 2, 0.5, 0.1, 0.01, 1e-3, 1e-6, 1e-9, 1e-3, 1.2};
  const double at100 = talvynBaseRating(TalvynSection::m20, 40, 100, 1, 200, k20);
  EXPECT_NEAR(talvynBaseRating(TalvynSection::m20, 40, 60, 1, 200, k20), at100 * 0.6, 1e-12);
  const double dn = 200 * 0.1;
  const double s = 1 + 0.01 * 200 + 1e-5 * 200 * 200 + 2 * 0.1 + 0.5 * 0.01 + 0.1 * 0.001 +
                   0.01 * 0.0001 + dn * (1e-3 + 1e-6 * dn + 1e-9 * dn * dn + 1e-3 * std::log(dn));
  EXPECT_NEAR(at100, s * 1.2 * 0.7457, 1e-12);
}

TEST(SyncEngineMath, NoiseBandsMeetAtTheirLimits) {
  const NoiseBand bands[] = {{20, 7.32, 0.375, 11.5},
                             {30, 7.32, 0.5, 9},
                             {std::numeric_limits<double>::infinity(), 7.32, 0.6, 6}};
  const double x = std::log(1000.0);
  EXPECT_NEAR(noiseFromBands(bands, 5.08, 10), 7.32 * x + 0.375 * 10 + 11.5, 1e-12);
  EXPECT_NEAR(noiseFromBands(bands, 5.08, 20), 7.32 * x + 19, 1e-12);  // band above
  EXPECT_NEAR(noiseFromBands(bands, 5.08, 40), 7.32 * x + 0.6 * 40 + 6, 1e-12);
  EXPECT_TRUE(std::isnan(noiseFromBands(bands, 5.08, kNaN)));  // last band, NaN width
}

TensioningInput example(double newBeltFactor) {
  TensioningInput in;
  in.power = 10;
  in.beltSpeed = 20;
  in.width = 20;
  in.length = 2000;
  in.mass = 0.005;
  in.modulus = 0;
  in.newBeltFactor = newBeltFactor;
  in.wrapAngles = {180, 180};
  in.spanLengths = {500, 500};
  return in;
}

TEST(SyncEngineMath, TensioningWorkedExample) {
  const double expectedRunIn = 500.0 * 4 / 7 + 40;
  for (double factor : {1.25, 1.4}) {
    const TensioningResult r = tensioning(example(factor));
    EXPECT_EQ(r.referencePulley, 0);  // equal wraps: the driver
    EXPECT_NEAR(r.effectivePull, 500, 1e-9);
    EXPECT_NEAR(r.ratioFactor, 15.0 / 14, 1e-12);
    EXPECT_NEAR(r.centrifugalTension, 40, 1e-9);
    EXPECT_NEAR(r.installationTension, expectedRunIn, 1e-9);
    EXPECT_NEAR(r.maxInstallationTension, expectedRunIn * factor, 1e-9);
    // At 180 degrees the loads are 2 (T - Tc), 2 T and 2 Tn, stored per component over sqrt 2.
    EXPECT_NEAR(r.operatingHubLoad * std::sqrt(2.0), 2 * (expectedRunIn - 40), 1e-9);
    EXPECT_NEAR(r.runInHubLoad * std::sqrt(2.0), 2 * expectedRunIn, 1e-9);
    EXPECT_NEAR(r.installationHubLoad * std::sqrt(2.0), 2 * expectedRunIn * factor, 1e-9);
    EXPECT_NEAR(r.spans[0].q, 500.0 / 64, 1e-12);
    EXPECT_NEAR(r.spans[0].uf, expectedRunIn / 16.00781, 1e-9);
    EXPECT_NEAR(r.spans[0].un, std::sqrt(expectedRunIn / 0.1) * 1, 1e-9);
  }

  TensioningInput angled = example(1.4);
  angled.wrapAngles = {190, 170};
  EXPECT_EQ(tensioning(angled).referencePulley, 1);
  angled.wrapAngles = {kNaN, 170};
  EXPECT_EQ(tensioning(angled).referencePulley, 1);
  // The rated power enters the pull only with weight 0, but a non-finite one still spoils it.
  TensioningInput weighted = example(1.4);
  weighted.ratedPowerInPull = true;
  weighted.ratedPower = 12;
  EXPECT_NEAR(tensioning(weighted).effectivePull, 500, 1e-9);
  weighted.ratedPower = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(tensioning(weighted).effectivePull));
}

TEST(SyncEngineMath, DeflectionSearch) {
  // Te 15000 N: the new-belt force at s/64 is above 650 N without any stretch term.
  TensioningInput big = example(1.25);
  big.power = 300;
  struct Case {
    double span;
    bool floored;
  };
  for (const Case c : {Case{1000, false}, Case{500, true}, Case{100, true}}) {
    big.spanLengths = {c.span, c.span};
    const TensioningResult r = tensioning(big);
    const SpanTension& s = r.spans[0];
    if (c.floored) {
      EXPECT_EQ(s.q, 6.35) << c.span;
      const double h = std::sqrt(6.35 * 6.35 + c.span * c.span * 0.25);
      EXPECT_NEAR(s.nf, r.maxInstallationTension * 12.7 / h, 1e-9);
      EXPECT_NEAR(s.uf, r.installationTension * 12.7 / h, 1e-9);
    } else {
      EXPECT_LT(s.q, c.span / 64);
      EXPECT_GE(s.q, 6.35);
      EXPECT_NEAR(s.nf, 450, 0.1);
    }
  }

  // A force of 640 N at s/64 keeps the plain deflection.
  TensioningInput kept = example(1.0);
  kept.power = 0;
  kept.mass = 0;
  kept.modulus = 640 * 16.00781 * 2000 / (20 * 500.0);
  const TensioningResult r = tensioning(kept);
  EXPECT_NEAR(r.spans[0].nf, 640, 1e-9);
  EXPECT_EQ(r.spans[0].q, 500.0 / 64);

  // Force above 650 N from the plain stretch term, but below 450 N over the whole searched
  // interval: the search stops at its bound with the last interval's deflection (near s/64).
  TensioningInput stuck = example(1.4);
  stuck.modulus = 2150;
  const TensioningResult s = tensioning(stuck);
  EXPECT_NEAR(s.spans[0].q, 500.0 / 64, 1e-9);
  EXPECT_LT(s.spans[0].nf, 450);
}

TEST(SyncEngineMath, OverallLength) {
  struct Case {
    double x0, d0, x1, d1, diff, expected;
  };
  const Case cases[] = {{0, 10, 50, 20, 1.5, 66.5},
                        {0, 10, 50, 20, 0, 65},
                        {0, 200, 800, 200, 2, 1002},
                        {0, 400, 100, 100, 0, 400}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(overallLength(c.x0, c.d0, c.x1, c.d1, c.diff), c.expected);
  }
  EXPECT_TRUE(std::isnan(overallLength(0, kNaN, 50, 20, 0)));
}

TEST(SyncEngineMath, Designations) {
  EXPECT_EQ(zentorDesignation(1270, "H", 25.4), "500 H 100");
  EXPECT_EQ(zentorDesignation(254, "XL", 6.35), "100 XL 25");
  EXPECT_EQ(morvathDesignation(1600, "8M ZQF", 20), "1600 8M ZQF 20");
  EXPECT_EQ(morvathDesignation(875, "14M ZQF", 84.6), "875 14M ZQF 85");
  EXPECT_EQ(talvynDesignation(1800, "8M", 30), "1800-8M-30");
  EXPECT_EQ(talvynDesignation(1799.5, "8M", 29.5), "1800-8M-30");
}

TEST(RejectionCounters, CountAndReset) {
  resetRejectionCounters();
  countRejection(serviceFactorCount);
  countRejection(otherReasonsCount);
  countRejection(serviceFactorCount);
  EXPECT_EQ(serviceFactorCount, 2);
  EXPECT_EQ(otherReasonsCount, 1);
  EXPECT_EQ(totalRejectedCount, 3);
  resetRejectionCounters();
  EXPECT_EQ(totalRejectedCount + serviceFactorCount + otherReasonsCount, 0);
}

}  // namespace
}  // namespace quorvane

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/friction_engine.h"

namespace quorvane {
namespace {

using FrictionMath::TensionInput;
using FrictionMath::TensionMode;
using FrictionMath::TensionResult;

const FrictionMath::RatingConstants kA{0.01659, 0.4355, 6.064e-09, 0.0008296, 1.25, 5};

TEST(FrictionRating, SpeedRatioLengthAndArcTerms) {
  const double base = FrictionMath::beltRating(kA, 1450, 125, 1700, 1700, 1, 180);
  // Ratio 1 and the base length leave only the base rating, scaled by the arc factor at 180 deg.
  const double f = 1450.0 / 1000 * 125;
  const double plain = f * (kA.k1 - kA.k2 / 125 - kA.k3 * f * f - kA.k4 * std::log10(f));
  EXPECT_NEAR(base, 1.25 * (1 - 1.0 / 5) * plain, 1e-12);
  EXPECT_NEAR(base, 2.0, 0.05);  // realistic A belt on a 125 mm pulley at 1450 rpm

  // A speed-up drive is rated as its reciprocal, and a larger ratio adds a little.
  const double up = FrictionMath::beltRating(kA, 1450, 125, 1700, 1700, 0.5, 180);
  const double down = FrictionMath::beltRating(kA, 1450, 125, 1700, 1700, 2, 180);
  EXPECT_DOUBLE_EQ(up, down);
  EXPECT_GT(down, base);
  // Longer belts rate higher, smaller wraps lower.
  EXPECT_GT(FrictionMath::beltRating(kA, 1450, 125, 3400, 1700, 1, 180), base);
  EXPECT_LT(FrictionMath::beltRating(kA, 1450, 125, 1700, 1700, 1, 150), base);
  // No constants: no rating.
  EXPECT_FALSE(FrictionMath::beltRating({}, 1450, 125, 1700, 1700, 1, 180) > 0);
}

// A rating right after another equals the same rating in a thread that rated nothing before:
// whatever one rating keeps for the next is found again only for the very same pulley pair.
TEST(FrictionRating, ARatingDoesNotDependOnThePreviousOne) {
  struct Inputs {
    FrictionMath::RatingConstants k;
    double n, d, length, baseLength, speedRatio, wrapAngle;
  };
  auto rate = [](const Inputs& in) {
    return FrictionMath::beltRating(in.k, in.n, in.d, in.length, in.baseLength, in.speedRatio,
                                    in.wrapAngle);
  };
  const Inputs first{kA, 1450, 125, 1700, 1700, 2, 170};
  // Each next rating differs from the one before in one input.
  std::vector<std::pair<Inputs, Inputs>> cases(15, {first, first});
  cases[0].second.k.k1 = 0.02;
  cases[1].second.k.k2 = 0.5;
  cases[2].second.k.k3 = 7e-09;
  cases[3].second.k.k4 = 0.0009;
  cases[4].second.k.k5 = 1.3;
  cases[5].second.k.k6 = 4;
  cases[6].second.n = 960;
  cases[7].second.d = 140;
  cases[8].second.length = 2000;
  cases[9].second.baseLength = 1500;
  cases[10].second.speedRatio = 3;
  cases[11].second.wrapAngle = 150;
  cases[12].second.speedRatio = std::numeric_limits<double>::quiet_NaN();
  // 0 and -0 compare equal but rate apart (their reciprocals are infinities of both signs).
  cases[13].first.speedRatio = 0;
  cases[13].second.speedRatio = -0.0;
  // cases[14] repeats the first.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    double afterFirst = 0;
    double alone = 0;
    std::thread([&] {
      rate(cases[i].first);
      afterFirst = rate(cases[i].second);
    }).join();
    std::thread([&] { alone = rate(cases[i].second); }).join();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(afterFirst), std::bit_cast<std::uint64_t>(alone)) << i;
  }
  // The signed zeros really rate apart.
  Inputs zero = first;
  zero.speedRatio = 0;
  EXPECT_NE(rate(zero), rate(cases[13].second));
}

// Whole-drive tension of the common start: Te (2t - 1) / 2 + c.
double wholeTension(const TensionInput& in, double theta) {
  const double te = in.designPower * 1000 / in.beltSpeed;
  const double k = std::pow(5.0, theta / 180);
  const double t = k / (k - 1);
  return te * (2 * t - 1) / 2 + in.count * in.mass * in.beltSpeed * in.beltSpeed;
}

TensionInput input(TensionMode mode, double count, double span) {
  TensionInput in;
  in.mode = mode;
  in.designPower = 5;
  in.beltSpeed = 10;
  in.length = 1500;
  in.diameterDifferential = 2;
  in.count = count;
  in.mass = 0.1;
  in.modulus = 2000;
  in.wrapAngles = {170, 190};
  in.spanLengths = {span, span};
  return in;
}

TEST(FrictionTension, ReportedTensionsAndHubLoadsByMode) {
  const double s = 100;  // short spans: the starting forces stay below 650 N
  const double wrap = std::sqrt(2 * (1 - std::cos(170 * FrictionMath::kPi / 180)));
  const double lengthPrime = 1500 + 2 * FrictionMath::kPi;
  struct Case {
    TensionMode mode;
    double z;
    double runInFactor;  // reported run-in tension / T
    double newFactor;    // reported new-belt tension / T
    double runInHub;     // run-in hub load / (T wrap)
    double startUf;      // expected run-in starting force, given T
  };
  const TensionInput probe = input(TensionMode::single, 3, s);
  const double t3 = wholeTension(probe, 170);
  const double t1 = wholeTension(input(TensionMode::single, 1, s), 170);
  const double t2 = wholeTension(input(TensionMode::singleQzt, 2, s), 170);
  const double t4 = wholeTension(input(TensionMode::banded, 4, s), 170);
  const double t10 = wholeTension(input(TensionMode::ribbed, 10, s), 170);
  const Case cases[] = {
      {TensionMode::single, 3, 1.0 / 3, 1.5 / 3, 1, (t3 / 3 + 2000) / 16.00781},
      {TensionMode::single, 1, 1, 1.5, 1, (t1 + s * 2000 / lengthPrime) / 16.00781},
      {TensionMode::singleQzt, 2, 1.25 / 2, 1.5 / 2, 1.25, (1.25 * t2 / 2 + 2000) / 16.00781},
      {TensionMode::banded, 4, 1, 1.5, 1, (t4 + s * 2000 * 4 / lengthPrime) / 16.00781},
      {TensionMode::ribbed, 10, 1, 1.5, 1, (t10 + 10 * 2000 * s / lengthPrime) / 16.00781},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    const TensionInput in = input(c.mode, c.z, s);
    const double t = wholeTension(in, 170);
    const TensionResult out = FrictionMath::tension(in);
    EXPECT_EQ(out.referencePulley, 0);
    EXPECT_DOUBLE_EQ(out.centrifugalTension, c.z * 0.1 * 100);
    EXPECT_NEAR(out.installationTension, c.runInFactor * t, 1e-9 * t);
    EXPECT_NEAR(out.maxInstallationTension, c.newFactor * t, 1e-9 * t);
    // Hub loads are those of the whole drive.
    EXPECT_NEAR(out.installationHubLoad, 1.5 * t * wrap, 1e-9 * t);
    EXPECT_NEAR(out.runInHubLoad, c.runInHub * t * wrap, 1e-9 * t);
    ASSERT_TRUE(out.spans.has_value());
    EXPECT_NEAR((*out.spans)[0].uf, c.startUf, 1e-9 * c.startUf);
    EXPECT_DOUBLE_EQ((*out.spans)[0].q, s / 64);
  }
}

TEST(FrictionTension, OperatingHubLoadUsesTheWholeTensionForQztSections) {
  const TensionResult plain = FrictionMath::tension(input(TensionMode::single, 2, 100));
  const TensionResult qzt = FrictionMath::tension(input(TensionMode::singleQzt, 2, 100));
  EXPECT_DOUBLE_EQ(plain.operatingHubLoad, qzt.operatingHubLoad);
  EXPECT_DOUBLE_EQ(plain.installationHubLoad, qzt.installationHubLoad);
  EXPECT_DOUBLE_EQ(qzt.runInHubLoad, 1.25 * plain.runInHubLoad);
}

TEST(FrictionTension, HubOnlyModeLeavesTheSpans) {
  const TensionResult out = FrictionMath::tension(input(TensionMode::hubOnly, 2, 100));
  EXPECT_FALSE(out.spans.has_value());
  EXPECT_GT(out.operatingHubLoad, 0);
}

TEST(FrictionTension, DeflectionSearchEndsAt450NewtonsOrAtTheFloor) {
  for (TensionMode mode : {TensionMode::single, TensionMode::banded, TensionMode::ribbed}) {
    for (double span : {150.0, 600.0, 2000.0}) {
      TensionInput in = input(mode, 1, span);
      in.designPower = 150;  // starting forces well above 650 N
      in.modulus = 100;      // a stretch term the search can balance
      const FrictionMath::SpanValues v = (*FrictionMath::tension(in).spans)[0];
      SCOPED_TRACE(span);
      EXPECT_GT(v.nf, 0);
      if (v.q == 6.35) {
        EXPECT_LT(span, 1000);
      } else {
        EXPECT_NEAR(v.nf, 450, 0.1);
        EXPECT_LT(v.q, span / 64);
      }
    }
  }
}

TEST(FrictionTension, DeflectionSearchThatCannotReach450StopsAtItsBound) {
  // Several single belts start from (T + E) / 16.00781, far above what the search formula gives
  // at s / 64: the halving closes in on s / 64 without ever reaching 450 N.
  TensionInput in = input(TensionMode::single, 4, 2000);
  in.designPower = 60;
  in.modulus = 40000;
  ASSERT_GT((1.5 * wholeTension(in, 170) / 4 + 40000) / 16.00781, 650);
  const FrictionMath::SpanValues v = (*FrictionMath::tension(in).spans)[0];
  EXPECT_NEAR(v.q, 2000.0 / 64, 1e-9);
  EXPECT_LT(v.nf, 450);
}

TEST(FrictionTension, FloorModulusOfBandsIsTakenOnce) {
  // A short span ends at the 6.35 mm floor; banded belts add the modulus once there, ribbed
  // belts once per rib.
  TensionInput in = input(TensionMode::banded, 4, 200);
  in.designPower = 60;
  in.modulus = 40000;
  const TensionResult banded = FrictionMath::tension(in);
  in.mode = TensionMode::ribbed;
  const TensionResult ribbed = FrictionMath::tension(in);
  ASSERT_DOUBLE_EQ((*banded.spans)[0].q, 6.35);
  ASSERT_DOUBLE_EQ((*ribbed.spans)[0].q, 6.35);
  const double h = std::sqrt(6.35 * 6.35 + 200.0 * 200 * 0.25);
  const double stretch = 40000 * (2 * h - 200) / 1500;
  EXPECT_NEAR((*banded.spans)[0].nf, (banded.maxInstallationTension + stretch) * 12.7 / h, 1e-6);
  EXPECT_NEAR((*ribbed.spans)[0].nf, (ribbed.maxInstallationTension + 4 * stretch) * 12.7 / h,
              1e-6);
}

TEST(FrictionTension, NonFiniteInputsEndTheSearch) {
  TensionInput in = input(TensionMode::single, 1, 800);
  in.designPower = std::numeric_limits<double>::infinity();
  const TensionResult out = FrictionMath::tension(in);
  EXPECT_DOUBLE_EQ((*out.spans)[0].q, 6.35);
  in.beltSpeed = 0;
  in.designPower = 0;
  EXPECT_TRUE(std::isnan(FrictionMath::tension(in).effectivePull));
}

TEST(FrictionTension, VBeltModesByCode) {
  const std::pair<int, TensionMode> cases[] = {
      {100, TensionMode::single},    {113, TensionMode::single},    {114, TensionMode::banded},
      {125, TensionMode::banded},    {126, TensionMode::single},    {132, TensionMode::single},
      {148, TensionMode::singleQzt}, {150, TensionMode::singleQzt}, {1, TensionMode::hubOnly},
      {151, TensionMode::hubOnly}};
  for (const auto& [code, mode] : cases) {
    EXPECT_EQ(FrictionMath::vBeltTensionMode(code), mode) << code;
  }
}

// The window shortcut may only turn away pairs whose rounded speed the window refuses: checked
// over random realistic pairs against windows far off, just off and exactly on the rounded speed
// on either side, and over pairs that are not finite or have no usable ratio.
TEST(FrictionPairSpeed, WindowShortcutRefusesOnlyWhatTheRoundedSpeedFails) {
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> diameter(20, 2000);
  std::uniform_real_distribution<double> differential(-5, 12);
  std::uniform_real_distribution<double> speed(50, 12000);
  int shortcuts = 0;
  int checked = 0;
  auto check = [&](double low, double high, double driverSpeed, double ratio) {
    const double rounded = FrictionMath::pairSpeed(driverSpeed, FrictionMath::pairRatio(ratio));
    const bool inside = low <= rounded && rounded <= high;
    if (FrictionMath::surelyOutsideWindow(low, high, driverSpeed, ratio)) {
      ++shortcuts;
      ASSERT_FALSE(inside) << std::hexfloat << "speed " << driverSpeed << " ratio " << ratio
                           << " window " << low << ".." << high;
    }
    ++checked;
  };
  for (int n = 0; n < 20000; ++n) {
    const double dd = differential(random);
    const double ratio = (diameter(random) + dd) / (diameter(random) + dd);
    const double driverSpeed = speed(random);
    const double rounded = FrictionMath::pairSpeed(driverSpeed, FrictionMath::pairRatio(ratio));
    const double up = std::nextafter(rounded, 1e300);
    const double down = std::nextafter(rounded, -1e300);
    const double windows[][2] = {
        {rounded, rounded},
        {up, rounded * 2},
        {0, down},
        {rounded * (1 + 1e-12), rounded * 1.1},
        {rounded * 0.9, rounded * (1 - 1e-12)},
        {rounded * (1 + 1e-9), rounded * 1.1},
        {rounded * 0.9, rounded * (1 - 1e-9)},
        {rounded * 1.03, rounded * 1.2},
        {rounded * 0.5, rounded * 0.97},
        {rounded * 0.97, rounded * 1.03},
    };
    for (const auto& window : windows) check(window[0], window[1], driverSpeed, ratio);
  }
  // Ratios of no use and values that are not finite always take the rounded route.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double ratio : {0.0, -1.0, 1e-9, 1e9, inf, nan}) {
    EXPECT_FALSE(FrictionMath::surelyOutsideWindow(0, 1, 1000, ratio)) << ratio;
  }
  EXPECT_FALSE(FrictionMath::surelyOutsideWindow(nan, 1, 1000, 2));
  EXPECT_FALSE(FrictionMath::surelyOutsideWindow(0, inf, 1000, 2));
  EXPECT_FALSE(FrictionMath::surelyOutsideWindow(0, 1, nan, 2));
  EXPECT_EQ(checked, 200000);
  // Windows a few percent off are judged without rounding.
  EXPECT_GE(shortcuts, 40000);
}

// The row scan judges pairs several at a time: its run must end exactly where the first pair
// the one-pair test keeps lies, over runs of every length and end position, narrow windows at
// the margin's edge and diameters that give ratios out of range or not finite.
TEST(FrictionPairSpeed, RowScanEndsAtTheFirstPairTheOnePairTestKeeps) {
  std::mt19937_64 random(34);
  std::uniform_real_distribution<double> diameter(20, 2000);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> length(0, 14);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<int> endings(16, 0);
  int strange = 0;
  for (int n = 0; n < 20000; ++n) {
    const double dd = unit(random) * 17 - 5;
    const double driverPitch = diameter(random) + dd;
    const double driverSpeed = n % 500 == 0 ? 1e303 : 50 + unit(random) * 12000;
    std::vector<double> diameters(static_cast<std::size_t>(length(random)));
    for (double& d : diameters) {
      d = diameter(random);
      if (unit(random) < 0.03) {
        const double odd[] = {nan, inf, -inf, -dd, 1e-9 * driverPitch - dd, 2e6 * driverPitch};
        d = odd[static_cast<std::size_t>(unit(random) * 6) % 6];
        ++strange;
      }
    }
    // A window around one pair's speed, from far off to the margin's edge, so runs end anywhere.
    double centre = driverSpeed / (diameter(random) / driverPitch);
    if (!diameters.empty() && unit(random) < 0.5) {
      centre = driverSpeed / ((diameters[diameters.size() / 2] + dd) / driverPitch);
    }
    const double spread = std::pow(10.0, -12 + 12 * unit(random));
    double low = centre * (1 - spread);
    double high = centre * (1 + spread);
    if (!diameters.empty() && unit(random) < 0.5) {
      // Or one edge a hair from a pair's speed, within a few margins of it.
      const std::size_t at = static_cast<std::size_t>(unit(random) * 1e6) % diameters.size();
      const double speed = driverSpeed / ((diameters[at] + dd) / driverPitch);
      const double offset = std::pow(10.0, -9 + 4 * unit(random));
      if (unit(random) < 0.5) {
        low = speed + offset;
        high = speed * 1.02;
      } else {
        low = speed * 0.98;
        high = speed - offset;
      }
    }
    if (!std::isfinite(low) || !std::isfinite(high)) continue;
    const int count = static_cast<int>(diameters.size());
    int expected = 0;
    while (expected < count &&
           FrictionMath::surelyOutsideFiniteWindow(
               low, high, driverSpeed,
               (diameters[static_cast<std::size_t>(expected)] + dd) / driverPitch)) {
      ++expected;
    }
    ASSERT_EQ(FrictionMath::surelyOutsideRun(low, high, driverSpeed, driverPitch, diameters.data(),
                                             dd, count),
              expected)
        << std::hexfloat << "window " << low << ".." << high << " speed " << driverSpeed;
    ++endings[static_cast<std::size_t>(expected == count ? 15 : expected)];
  }
  // Runs end at every position of a block of four and also reach the end.
  for (int at = 0; at < 8; ++at) EXPECT_GE(endings[static_cast<std::size_t>(at)], 50) << at;
  EXPECT_GE(endings[15], 1000);
  EXPECT_GE(strange, 1000);
}

TEST(FrictionRowSpeed, LoadCorrectionAndDoubleRounding) {
  // n (1 - P 1000 / v / z / (m 32768)).
  EXPECT_DOUBLE_EQ(FrictionMath::loadCorrectedSpeed(1000, 10, 10, 2, 50000),
                   (1 - 10.0 * 1000 / 10 / 2 / (50000.0 * 32768)) * 1000);
  // Without a modulus, belt speed or count the correction cannot be made: the speed stands.
  EXPECT_EQ(FrictionMath::loadCorrectedSpeed(1000, 10, 10, 2, 0), 1000);
  EXPECT_EQ(FrictionMath::loadCorrectedSpeed(1000, 10, 0, 2, 5), 1000);
  EXPECT_EQ(FrictionMath::loadCorrectedSpeed(1000, 10, 10, 0, 5), 1000);

  const std::pair<double, double> speeds[] = {{9.46, 10}, {9.44, 9}, {-9.46, -10}, {725.5, 726}};
  for (const auto& [speed, row] : speeds) EXPECT_EQ(FrictionMath::rowSpeed(speed), row) << speed;
  EXPECT_TRUE(std::isnan(FrictionMath::rowSpeed(std::nan(""))));
}

}  // namespace
}  // namespace quorvane

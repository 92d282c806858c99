#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/tensioner_xy.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/drive_fixtures.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using test_values::kPi;

using test_support::makePulley;

// Catalogues: a synchronous line without rows, and a V-belt line whose section "B" has a datum
// diameter differential of 10 mm.
struct GeometryCatalogues {
  SyncBeltData sync;
  VBeltData vbelt;
  GeometryCatalogues() {
    vbelt.datumDiameterDifferentials =
        std::vector<DatumDiameterDifferential>{{.section = "B",
                                                .datumDiameterDifferential = "10",
                                                .effectiveDiameterDifferential = std::nullopt}};
  }
};

const BeltDriveType& kSync = BeltDriveType::stNaTalvyn8M;
const BeltDriveType& kVBelt = BeltDriveType::stNaClassicalB;

class DriveGeometry : public ::testing::Test {
 protected:
  GeometryCatalogues catalogues;

  const BaseBeltData& dataFor(const BeltDriveType& type) const {
    return type == kSync ? static_cast<const BaseBeltData&>(catalogues.sync) : catalogues.vbelt;
  }

  BeltDriveXY makeDrive(double d0, Point c0, double d1, Point c1, const BeltDriveType& type,
                        int adjustableIndex = 1,
                        TSolutionType solution = TSolutionType::stMultipleGen) {
    BeltDriveXY drive{.solutionType = solution,
                      .pulleys = {makePulley(d0, c0), makePulley(d1, c1)},
                      .belt = Belt{.adjustableIndex = adjustableIndex}};
    drive.belt.validate(drive, type, dataFor(type));
    return drive;
  }
};

double geometryOpenBeltLength(double d0, double d1, double c) {
  const double big = std::max(d0, d1);
  const double small = std::min(d0, d1);
  const double b = std::asin((big - small) / (2 * c));
  return 2 * c * std::cos(b) + kPi * (big + small) / 2 + b * (big - small);
}

TEST_F(DriveGeometry, OpenBeltLengthMatchesClosedFormula) {
  struct Case {
    double d0, d1;
    Point c1;  // pulley 0 stands at the origin
    const BeltDriveType& type;
  };
  const double quarter = kPi / 2;
  const Case cases[] = {
      {200, 200, {800, 0}, kSync},
      {100, 300, {1000, 0}, kSync},
      {300, 100, {1000, 0}, kSync},
      {80, 630, {900, 0}, kSync},
      {100, 300, {0, 1000}, kSync},
      {100, 300, {0, -1000}, kSync},
      {100, 300, {-1000, 0}, kSync},
      {100, 300, {600, -800}, kSync},
      {100, 300, {-600, 800}, kSync},
      // Turned by a computed quarter turn: d.x is 6e-14, not 0.
      {100, 300, {1000 * std::cos(quarter), 1000 * std::sin(quarter)}, kSync},
      {100, 300, {1000 * std::cos(3 * quarter), 1000 * std::sin(3 * quarter)}, kSync},
      {300, 100, {0.001, -1000}, kSync},
      {160, 160, {419.3, 272.3}, kSync},
      {112, 280, {600, 0}, kVBelt},
      {200, 200, {800, 0}, kVBelt},
      {90, 500, {-573.4, -401.5}, kVBelt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.d0 << "/" << c.d1 << " to " << c.c1.toString() << ", " << c.type.toString());
    const double centres = std::hypot(c.c1.x, c.c1.y);
    BeltDriveXY drive = makeDrive(c.d0, {0, 0}, c.d1, c.c1, c.type);
    EXPECT_FALSE(drive.belt.isCollision);
    EXPECT_NEAR(drive.belt.length, geometryOpenBeltLength(c.d0, c.d1, centres), 1e-6);
    // Wrap: 180 - 2a on the smaller, 180 + 2a on the larger pulley.
    const double alpha = std::asin((c.d1 - c.d0) / (2 * centres)) * 180 / kPi;
    EXPECT_NEAR(drive.pulleys[0].arc->angle, 180 - 2 * alpha, 1e-9);
    EXPECT_NEAR(drive.pulleys[1].arc->angle, 180 + 2 * alpha, 1e-9);
    EXPECT_NEAR(drive.pulleys[0].span->length, drive.pulleys[1].span->length, 1e-9);
  }
}

TEST_F(DriveGeometry, SpanOfUnequalPulleysTouchesBothTangentially) {
  BeltDriveXY drive = makeDrive(100, {0, 0}, 300, {1000, 0}, kSync);
  const double alpha = std::asin(0.1);
  const SpanXY& span = *drive.pulleys[0].span;
  EXPECT_NEAR(span.curr.x, -50 * std::sin(alpha), 1e-9);
  EXPECT_NEAR(span.curr.y, -50 * std::cos(alpha), 1e-9);
  EXPECT_NEAR(span.next.x, 1000 - 150 * std::sin(alpha), 1e-9);
  EXPECT_NEAR(span.next.y, -150 * std::cos(alpha), 1e-9);
  EXPECT_NEAR(span.length, 1000 * std::cos(alpha), 1e-9);
  EXPECT_NEAR(drive.belt.length,
              2000 * std::cos(alpha) + 50 * (kPi - 2 * alpha) + 150 * (kPi + 2 * alpha), 1e-9);
}

TEST_F(DriveGeometry, EqualPulleysOnTheXAxis) {
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
  const SpanXY& s0 = *drive.pulleys[0].span;
  const SpanXY& s1 = *drive.pulleys[1].span;
  EXPECT_NEAR(s0.curr.x, 0, 1e-9);
  EXPECT_NEAR(s0.curr.y, -100, 1e-9);
  EXPECT_NEAR(s0.next.x, 800, 1e-9);
  EXPECT_NEAR(s0.next.y, -100, 1e-9);
  EXPECT_NEAR(s1.curr.x, 800, 1e-9);
  EXPECT_NEAR(s1.curr.y, 100, 1e-9);
  EXPECT_NEAR(s1.next.x, 0, 1e-9);
  EXPECT_NEAR(s1.next.y, 100, 1e-9);
  EXPECT_NEAR(s0.length, 800, 1e-9);
  for (const PulleyXY& p : drive.pulleys) {
    EXPECT_NEAR(p.arc->angle, 180, 1e-9);
    EXPECT_NEAR(p.arc->length, 100 * kPi, 1e-9);
    EXPECT_TRUE(p.span->visible && p.arc->visible);
    EXPECT_FALSE(p.span->collision || p.arc->collision || p.isCollision);
  }
  // The arc ends where the outgoing span starts.
  EXPECT_EQ(drive.pulleys[0].arc->curr.y, s0.curr.y);
  EXPECT_NEAR(drive.belt.length, 1600 + 200 * kPi, 1e-9);
  EXPECT_EQ(drive.belt.adjustAngle, 0);
  EXPECT_EQ(drive.pulleys[0].tensioner->angle, 180);
  EXPECT_EQ(drive.pulleys[1].tensioner->angle, 0);
  EXPECT_FALSE(drive.belt.isStandardLength);

  BeltDriveXY other = makeDrive(200, {0, 0}, 200, {800, 0}, kSync, 0);
  EXPECT_EQ(other.belt.adjustAngle, 180);
}

TEST(Round3, GivesRoundPlacesBitsForEveryValue) {
  // Positions are rounded inline; the result must be MathUtils::roundPlaces(value, 3) to the
  // bit: exact binary ties (odd sixteenths are whole thousandths and a half), the neighbours of
  // ties and of decimal halves, both zeros, values about 2^52 thousandths where the arithmetic
  // route ends, and spread-out values of both signs.
  std::vector<double> values = {0.0, 1e-300, 4e-4, 5e-4, 6e-4, 0.0015, 1.0005, 2.3455, 1234.5675};
  for (int j = 0; j < 400; ++j) values.push_back((2 * j + 1) / 16.0);
  for (const double big : {0x1p40, 0x1p45, 4503599627.3705, 4503599627370.4955, 4503599627370.5,
                           4503599627371.0, 1e13, 1e300}) {
    values.push_back(big);
    values.push_back((2 * std::floor(big) + 1) / 16.0);
  }
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(unit(random) * std::pow(10.0, static_cast<int>(unit(random) * 12) - 4));
  }
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], 1e308));
  }
  for (const double v : values) {
    for (const double value : {v, -v}) {
      const Point rounded = drive_geometry::round3(Point{value, -value});
      ASSERT_EQ(std::bit_cast<std::uint64_t>(rounded.x),
                std::bit_cast<std::uint64_t>(MathUtils::roundPlaces(value, 3)))
          << formatDouble(value);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(rounded.y),
                std::bit_cast<std::uint64_t>(MathUtils::roundPlaces(-value, 3)))
          << formatDouble(value);
    }
  }
  // A position that is no number is reported, not rounded.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_THROW(drive_geometry::round3(Point{0, bad}), NonFiniteValueError);
  }
}

TEST(TangentNormals, GiveTangentNormalsBitsForEveryCall) {
  // Two pulleys' four calls in validation order, then calls that differ from a remembered one
  // only in one argument or in the sign of a zero: each must give tangentNormal's own bits.
  struct Call {
    Point ca;
    double ra;
    Point cb;
    double rb;
  };
  const std::vector<Call> calls = {
      {{0, 0}, 50, {800, 0}, 100},
      {{800, 0}, 100, {0, 0}, 50},
      {{800, 0}, 100, {0, 0}, 50},
      {{0, 0}, 50, {800, 0}, 100},
      {{0, 0}, 50, {800, 0}, 100.5},
      {{0, 0}, 50.5, {800, 0}, 100},
      {{0, 1e-9}, 50, {800, 0}, 100},
      // Vertical, equal pulleys: a zero of the other sign turns the normal's zero over.
      {{0, 0}, 60, {0, 650}, 60},
      {{0, 0}, 60, {-0.0, 650}, 60},
      {{0, 0}, 60, {0, 650}, 60},
      {{-0.0, 0}, 60, {-0.0, 650}, 60},
      {{3, 4}, 0, {0, 0}, 1e9},
      {{3, 4}, 0, {0, 0}, 1e9},
  };
  auto bits = [](const Point& p) {
    return std::make_pair(std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y));
  };
  drive_geometry::TangentNormals normals;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(bits(normals.of(c.ca, c.ra, c.cb, c.rb)),
              bits(drive_geometry::tangentNormal(c.ca, c.ra, c.cb, c.rb)));
  }
}

TEST(Direction, GivesTheArcTangentsBitsOnAndNearTheXAxis) {
  // A zero quotient skips the arc tangent; the sign of that zero must still come through, as
  // atan's own does (a -0 degrees prints differently from 0).
  auto reference = [](double x, double y) {
    if (x == 0) return y >= 0 ? 90.0 : 270.0;
    double angle = std::atan(y / x) * 180 / kPi;
    if (x < 0) angle += 180;
    if (x > 0 && y < 0) angle += 360;
    return angle;
  };
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const std::vector<Point> vectors = {{2, 0},           {2, -0.0},         {-2, 0},
                                      {-2, -0.0},       {1e300, 1e-300},   {1e300, -1e-300},
                                      {-1e300, 1e-300}, {-1e300, -1e-300}, {1, 5e-324},
                                      {1, -5e-324},     {1, 1e-20},        {-1, -1e-20},
                                      {3, 4},           {0, -0.0},         {0, 2}};
  for (const Point& v : vectors) {
    SCOPED_TRACE(v.toString());
    EXPECT_EQ(bits(drive_geometry::direction(v.x, v.y)), bits(reference(v.x, v.y)));
  }
}

TEST(Directions, GiveDirectionsBitsForBothVectors) {
  // One arc tangent serves two vectors only where the second is the first turned over to the
  // bit; every other pair, signed zeros included, must still get direction's own bits.
  const double tiny = 1e-300;
  const std::vector<Point> firsts = {{2, 0},
                                     {-2, 0},
                                     {2, -0.0},
                                     {-2, -0.0},
                                     {0, 3},
                                     {0, -3},
                                     {-0.0, 3},
                                     {0, 0},
                                     {-0.0, 0},
                                     {1, 1},
                                     {-1, 1},
                                     {-1, -1},
                                     {1, -1},
                                     {tiny, 1},
                                     {-tiny, 1},
                                     {1, tiny},
                                     {1, -tiny},
                                     {1e300, -1e-300},
                                     {0.6, 0.8},
                                     {-1.9999, 0.0141},
                                     {6.123233995736766e-17, 1},
                                     {-1.8369701987210297e-16, -1}};
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const Point& a : firsts) {
    const std::vector<Point> seconds = {
        {-a.x, -a.y}, a, {a.x, -a.y}, {-a.x, a.y}, {-a.x, a.y == 0 ? 0.0 : -a.y}, {0.3, -0.4}};
    for (const Point& b : seconds) {
      SCOPED_TRACE(::testing::Message() << a.toString() << " / " << b.toString());
      const drive_geometry::DirectionPair both = drive_geometry::directions(a, b);
      EXPECT_EQ(bits(both.first), bits(drive_geometry::direction(a.x, a.y)));
      EXPECT_EQ(bits(both.second), bits(drive_geometry::direction(b.x, b.y)));
    }
  }
}

TEST_F(DriveGeometry, TwoPulleyTensionerStepGivesEachPulleysOwnAngles) {
  // Validation of two pulleys works out the bisector directions once for both tensioners and the
  // adjustment angle; each must be what the per-pulley step and Belt::changed give alone.
  struct Case {
    double d0;
    Point c0;
    double d1;
    Point c1;
    const BeltDriveType& type;
    int adjustable;
  };
  const double quarter = kPi / 2;
  const std::vector<Case> cases = {
      {200, {0, 0}, 200, {800, 0}, kSync, 1},  // bisectors along the axis: zeros of both signs
      {200, {0, 0}, 200, {800, 0}, kSync, 0},
      {200, {0, 0}, 200, {-800, 0}, kSync, 1},
      {100, {0, 0}, 300, {0, 1000}, kSync, 1},
      {100, {0, 0}, 300, {0, -1000}, kSync, 0},
      {100, {0, 0}, 300, {1000 * std::cos(quarter), 1000 * std::sin(quarter)}, kSync, 1},
      {300, {0, 0}, 100, {0.001, -1000}, kSync, 1},
      {160, {12.5, -7}, 160, {419.3, 272.3}, kSync, 0},
      {90, {0, 0}, 500, {-573.4, -401.5}, kVBelt, 1},
      {112, {-3000, 2000}, 280, {-2400, 2000}, kVBelt, 0},
      {80, {0, 0}, 630, {1e6, 1e-3}, kSync, 1},
      {200, {0, 0}, 200, {200, 0}, kSync, 1},  // touching
  };
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.d0 << " at " << c.c0.toString() << ", " << c.d1 << " at "
                                      << c.c1.toString() << ", adjustable " << c.adjustable);
    BeltDriveXY drive = makeDrive(c.d0, c.c0, c.d1, c.c1, c.type, c.adjustable);
    // The unrounded directions too: whole degrees and three decimals hide a length or a sign of
    // zero taken from the wrong span.
    double degrees[2];
    TensionerXY::validateTwoTensioners(drive, degrees);
    for (int i = 0; i < 2; ++i) {
      const Point b = TensionerXY::bisector(drive, i);
      EXPECT_EQ(bits(degrees[i]), bits(drive_geometry::direction(b.x, b.y))) << "pulley " << i;
    }
    const double angles[2] = {drive.pulleys[0].tensioner->angle, drive.pulleys[1].tensioner->angle};
    const double adjustAngle = drive.belt.adjustAngle;
    for (int i = 0; i < 2; ++i) drive.pulleys[i].tensioner->validateTensioner(drive, i);
    drive.belt.changed(c.type, drive, dataFor(c.type));
    EXPECT_EQ(bits(angles[0]), bits(drive.pulleys[0].tensioner->angle));
    EXPECT_EQ(bits(angles[1]), bits(drive.pulleys[1].tensioner->angle));
    EXPECT_EQ(bits(adjustAngle), bits(drive.belt.adjustAngle));
  }
}

TEST_F(DriveGeometry, StockLengthIsRecognisedWithinATenthOfAMillimetre) {
  StandardStockSize stock;
  stock.section = "8M";
  stock.pitchLength = "2228.3";  // 1600 + 200 pi = 2228.3185...
  catalogues.sync.standardStockSizes.push_back(stock);
  EXPECT_TRUE(makeDrive(200, {0, 0}, 200, {800, 0}, kSync).belt.isStandardLength);
  EXPECT_FALSE(makeDrive(200, {0, 0}, 200, {800.2, 0}, kSync).belt.isStandardLength);
}

TEST_F(DriveGeometry, DatumDifferentialWidensTangentsButNotTheLength) {
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kVBelt);
  EXPECT_NEAR(drive.pulleys[0].span->curr.y, -105, 1e-9);
  EXPECT_NEAR(drive.pulleys[1].span->curr.y, 105, 1e-9);
  EXPECT_NEAR(drive.pulleys[0].arc->length, 105 * kPi, 1e-9);
  EXPECT_NEAR(drive.belt.length, 1600 + 200 * kPi, 1e-9);
}

TEST_F(DriveGeometry, TouchingPulleysDoNotCollideOverlappingOnesDo) {
  BeltDriveXY touching = makeDrive(200, {0, 0}, 200, {200, 0}, kSync);
  EXPECT_FALSE(touching.belt.isCollision);
  EXPECT_NEAR(touching.belt.length, 400 + 200 * kPi, 1e-9);

  // Effective diameters count: with dd = 10 the same centres overlap.
  BeltDriveXY widened = makeDrive(200, {0, 0}, 200, {205, 0}, kVBelt);
  EXPECT_TRUE(widened.belt.isCollision);

  BeltDriveXY overlapping = makeDrive(200, {0, 0}, 200, {199.99, 0}, kSync);
  EXPECT_TRUE(overlapping.belt.isCollision);
  EXPECT_EQ(overlapping.belt.length, 0);
  for (const PulleyXY& p : overlapping.pulleys) {
    EXPECT_TRUE(p.isCollision);
    EXPECT_FALSE(p.span->visible);
    EXPECT_FALSE(p.arc->visible);
  }

  // Moving apart again restores every flag.
  overlapping.pulleys[1].origin = std::make_shared<Point>(Point{800, 0});
  overlapping.belt.validate(overlapping, kSync, catalogues.sync);
  EXPECT_FALSE(overlapping.belt.isCollision);
  EXPECT_TRUE(overlapping.pulleys[0].span->visible && overlapping.pulleys[1].arc->visible);
  EXPECT_NEAR(overlapping.belt.length, 1600 + 200 * kPi, 1e-9);
}

TEST_F(DriveGeometry, ChangedReportsAFailureAndKeepsTheFieldsSetBeforeIt) {
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
  drive.belt.adjustAngle = 42;
  drive.belt.adjustableIndex = 5;
  ::testing::internal::CaptureStderr();
  drive.belt.changed(kSync, drive, catalogues.sync);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Error ", 0), 0u) << err;
  EXPECT_NEAR(drive.belt.length, 1600 + 200 * kPi, 1e-9);
  EXPECT_EQ(drive.belt.adjustAngle, 42);
}

TEST_F(DriveGeometry, NonFiniteGeometryFailsClearly) {
  // A NaN diameter leaves every tangent point NaN; rounding the tensioner angle reports it.
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
  drive.pulleys[1].diameter = std::nan("");
  EXPECT_THROW(drive.belt.validate(drive, kSync, catalogues.sync), NonFiniteValueError);
}

TEST_F(DriveGeometry, ValidationOfACloneIsSeenThroughTheSource) {
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
  BeltDriveXY copy = drive.clone();
  EXPECT_TRUE(copy.belt.moveAdjustable(copy, kSync, catalogues.sync, *copy.pulleys[1].origin, 200,
                                       0, 1700 + 200 * kPi));
  // The clone's pulley got a new position; the source pulley keeps its own...
  EXPECT_EQ(drive.pulleys[1].origin->x, 800);
  EXPECT_EQ(copy.pulleys[1].origin->x, 850);
  // ...but the shared span records carry the clone's geometry.
  EXPECT_NEAR(drive.pulleys[0].span->length, 850, 1e-9);
  EXPECT_NEAR(drive.belt.length, 1600 + 200 * kPi, 1e-9);
}

class AdjustableMotion : public DriveGeometry {
 protected:
  BeltDriveXY drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
  double baseLength = 1600 + 200 * kPi;

  bool move(Point start, double forward, double backward, double target) {
    return drive.belt.moveAdjustable(drive, kSync, catalogues.sync, start, forward, backward,
                                     target);
  }
};

TEST_F(AdjustableMotion, ReachesTargetsWithinTolerance) {
  struct Case {
    double forward, backward, delta;  // target = base length + delta
  };
  const Case cases[] = {
      {200, 0, 100},  {200, 0, 0.5},   {200, 0, 399.9},     {0, 300, -100},
      {0, 300, -7.3}, {50, 500, -590}, {1000, 0, 1234.567},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "delta " << c.delta);
    drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
    const double target = baseLength + c.delta;
    ASSERT_TRUE(move(*drive.pulleys[1].origin, c.forward, c.backward, target));
    EXPECT_NEAR(drive.belt.length, target, 0.01);
    EXPECT_EQ(drive.pulleys[1].origin->y, 0);
    // Positions are kept to 3 decimals.
    const double x = drive.pulleys[1].origin->x;
    EXPECT_NEAR(x * 1000, std::round(x * 1000), 1e-6);
  }
}

TEST_F(AdjustableMotion, BisectionProbesHalfwayPoints) {
  ASSERT_TRUE(move({800, 0}, 200, 0, baseLength + 100));
  EXPECT_EQ(drive.pulleys[1].origin->x, 850);
  EXPECT_EQ(drive.pulleys[1].origin->y, 0);
}

TEST_F(AdjustableMotion, UnreachableTargetPutsThePulleyBack) {
  struct Case {
    double forward, backward, delta;
  };
  const Case cases[] = {
      {200, 0, -1}, {200, 0, 400.5}, {0, 0, 50}, {0, 0, -50}, {200, 100, 401}, {0, 300, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "delta " << c.delta);
    drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync);
    const auto before = drive.pulleys[1].origin;
    EXPECT_FALSE(move({800, 0}, c.forward, c.backward, baseLength + c.delta));
    EXPECT_EQ(drive.pulleys[1].origin->x, 800);
    EXPECT_EQ(drive.pulleys[1].origin->y, 0);
    EXPECT_NEAR(drive.belt.length, baseLength, 1e-9);
    EXPECT_NEAR(drive.pulleys[0].span->length, 800, 1e-9);
    EXPECT_NE(drive.pulleys[1].origin.get(), before.get());  // revalidated at the start point
  }
}

TEST_F(AdjustableMotion, EarlyReturnsTouchNothing) {
  const auto before = drive.pulleys[1].origin;
  EXPECT_TRUE(move({800, 0}, 200, 0, baseLength + 0.009));
  EXPECT_EQ(drive.pulleys[1].origin.get(), before.get());

  BeltDriveXY colliding = makeDrive(200, {0, 0}, 200, {100, 0}, kSync);
  const auto stuck = colliding.pulleys[1].origin;
  EXPECT_FALSE(
      colliding.belt.moveAdjustable(colliding, kSync, catalogues.sync, {100, 0}, 500, 0, 2000));
  EXPECT_EQ(colliding.pulleys[1].origin.get(), stuck.get());
}

TEST_F(AdjustableMotion, CollidingForwardEndBacksOffToTheTouchingPosition) {
  // A negative forward travel sends the forward end into pulley 0; it is replaced by the
  // farthest collision-free probe, and the sign test uses the length at the start.
  ASSERT_TRUE(move({800, 0}, -700, -200, baseLength + 100));
  EXPECT_NEAR(drive.belt.length, baseLength + 100, 0.01);
  EXPECT_NEAR(drive.pulleys[1].origin->x, 850, 0.01);
}

TEST_F(AdjustableMotion, BackOffThatCannotSettleFailsAtItsBound) {
  // From (376, 0) the forward end (106, 0) overlaps pulley 0 and the halving probes creep up on
  // the touching position from the colliding side until they stop changing at 199.999.
  EXPECT_FALSE(move({376, 0}, -270, -500, baseLength + 100));
  EXPECT_EQ(drive.pulleys[1].origin->x, 376);
  EXPECT_EQ(drive.pulleys[1].origin->y, 0);
  EXPECT_FALSE(drive.belt.isCollision);
}

TEST_F(AdjustableMotion, NonFiniteInputsFailClearly) {
  EXPECT_THROW(move({800, 0}, std::nan(""), 0, baseLength + 10), NonFiniteValueError);
  EXPECT_THROW(move({800, 0}, 100, 0, INFINITY), NonFiniteValueError);
  EXPECT_THROW(move({INFINITY, 0}, 100, 0, baseLength + 10), NonFiniteValueError);
  EXPECT_EQ(drive.pulleys[1].origin->x, 800);
}

TEST_F(AdjustableMotion, ExistingDriveTakesItsTravelFromTheBracket) {
  drive = makeDrive(200, {0, 0}, 200, {800, 0}, kSync, 1, TSolutionType::stSpecific);
  double forward = -1;
  double backward = -1;
  ASSERT_TRUE(drive.belt.bracket(
      drive, kSync, catalogues.sync,
      [&](double f, double b) {
        forward = f;
        backward = b;
      },
      0, 0));
  EXPECT_EQ(forward, 99999);
  EXPECT_NEAR(backward, 599, 0.011);
  EXPECT_EQ(drive.pulleys[1].origin->x, 800);
  EXPECT_NEAR(drive.belt.length, baseLength, 1e-9);

  double ahead = 0;
  double behind = 0;
  drive.belt.restrain(
      drive, kSync, catalogues.sync,
      [&](double f, double b) {
        ahead = f;
        behind = b;
      },
      1, 2);
  EXPECT_EQ(ahead, 100000);
  EXPECT_EQ(behind, 800);

  // The caller's travels of 0 would fail a new drive; the bracket makes both ways reachable.
  ASSERT_TRUE(move({800, 0}, 0, 0, baseLength - 500));
  EXPECT_NEAR(drive.pulleys[1].origin->x, 550, 0.01);
  ASSERT_TRUE(move(*drive.pulleys[1].origin, 0, 0, baseLength + 3000));
  EXPECT_NEAR(drive.belt.length, baseLength + 3000, 0.01);
}

TEST_F(AdjustableMotion, BracketSearchThatCannotSettleKeepsTheLastFreePosition) {
  // Effective diameters summing to 300, 1200 mm apart (and 700 mm apart with 700): the backward
  // search lands exactly on the touching position and then creeps up on it from the colliding
  // side; it must end with the touching position, not fail the move.
  struct Case {
    double d1, d2, distance, backward;
  };
  for (const Case& c : {Case{200, 100, 1200, 1049}, Case{600, 100, 700, 349},
                        Case{350, 350, 700, 349}, Case{200, 100, 1100, 949}}) {
    drive = makeDrive(c.d1, {0, 0}, c.d2, {c.distance, 0}, kSync, 1, TSolutionType::stSpecific);
    double forward = -1;
    double backward = -1;
    ASSERT_TRUE(drive.belt.bracket(
        drive, kSync, catalogues.sync,
        [&](double f, double b) {
          forward = f;
          backward = b;
        },
        0, 0))
        << c.distance;
    EXPECT_EQ(forward, 99999);
    EXPECT_NEAR(backward, c.backward, 0.02) << c.distance;
    EXPECT_EQ(drive.pulleys[1].origin->x, c.distance);

    const double length = drive.belt.length;
    ASSERT_TRUE(move({c.distance, 0}, 0, 0, length - 100)) << c.distance;
    EXPECT_NEAR(drive.belt.length, length - 100, 0.01);
  }
}

}  // namespace
}  // namespace quorvane

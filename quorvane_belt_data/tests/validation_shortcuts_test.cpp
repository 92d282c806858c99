// The short ways validation and the stock-length searches take must answer as the long ways do:
// the two-pulley span and arc checks as SpanXY and ArcXY, a search's standard-length test as
// BeltDriveUtils, a drive's recorded validation only while every field still holds it, and the
// line of a type code as the table's ranges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "support/drive_fixtures.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using test_support::makePulley;

TEST(ProductLineCodes, EveryCodeHasTheLineOfTheFirstRangeHoldingIt) {
  auto scanned = [](int code) {
    for (const ProductLineCodes& range : ProductLines::table()) {
      if (range.first <= code && code <= range.last) return range.line;
    }
    return ProductLine::none;
  };
  std::vector<int> codes = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min() + 1,
                            std::numeric_limits<int>::max() - 1};
  for (int code = -3; code <= 400; ++code) codes.push_back(code);
  for (const int code : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ProductLines::ofCode(code), scanned(code));
  }
}

// A two-pulley drive from its inputs, each time with records of its own.
struct TwoPulleys {
  double d0, d1;
  Point c0, c1;
  int adjustable;
};

BeltDriveXY driveOf(const TwoPulleys& c) {
  BeltDriveXY drive{.pulleys = {makePulley(c.d0, c.c0), makePulley(c.d1, c.c1)}};
  drive.belt.adjustableIndex = c.adjustable;
  return drive;
}

TEST(TwoPulleyValidation, SpansAndArcsAreJudgedAsByTheirOwnChecks) {
  // Pulleys apart, touching, overlapping and of negative effective diameter (their spans may
  // cross), with stale collision flags left over: Belt::validate's flags must be those the
  // general span and arc checks give after the same pulley steps.
  const VBeltData data = [] {
    VBeltData d;
    d.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
        {.section = "B", .datumDiameterDifferential = "-60", .effectiveDiameterDifferential = {}}};
    return d;
  }();
  const BeltDriveType& type = BeltDriveType::stNaClassicalB;
  const double dd = drive_geometry::diameterDifferential(type, data);
  ASSERT_EQ(dd, -60);
  std::mt19937_64 random(15122026);
  std::uniform_real_distribution<double> diameter(5, 400);
  std::uniform_real_distribution<double> unit(0, 1);
  int crossing = 0;
  int hidden = 0;
  for (int i = 0; i < 3000; ++i) {
    const double d0 = diameter(random);
    const double d1 = i % 4 == 0 ? diameter(random) / 10 : diameter(random);
    const double angle = unit(random) * 2 * std::acos(-1.0);
    const double c = unit(random) * (d0 + d1);
    const Point c0{unit(random) * 100, unit(random) * 100};
    const TwoPulleys inputs{
        d0, d1, c0, {c0.x + c * std::cos(angle), c0.y + c * std::sin(angle)}, i % 2};
    BeltDriveXY shortWay = driveOf(inputs);
    BeltDriveXY longWay = driveOf(inputs);
    for (BeltDriveXY* drive : {&shortWay, &longWay}) {
      for (PulleyXY& p : drive->pulleys) {
        p.span->collision = i % 3 == 0;
        p.arc->collision = i % 5 != 0;
      }
    }
    // Overlapping pulleys may leave no tensioner direction: the spans and arcs are judged first.
    try {
      shortWay.belt.validate(shortWay, type, data);
    } catch (const std::exception&) {
    }
    for (int k = 0; k < 2; ++k) longWay.pulleys[k].validatePulley(longWay, dd, k);
    for (int k = 0; k < 2; ++k) longWay.pulleys[k].span->validateSpan(longWay, dd, k);
    for (int k = 0; k < 2; ++k) longWay.pulleys[k].arc->validateArc(longWay, dd, k);
    SCOPED_TRACE(i);
    for (std::size_t k = 0; k < 2; ++k) {
      const PulleyXY& s = shortWay.pulleys[k];
      const PulleyXY& l = longWay.pulleys[k];
      EXPECT_EQ(s.span->visible, l.span->visible);
      EXPECT_EQ(s.span->collision, l.span->collision);
      EXPECT_EQ(s.arc->visible, l.arc->visible);
      EXPECT_EQ(s.arc->collision, l.arc->collision);
      crossing += l.span->visible && l.span->collision ? 1 : 0;
      hidden += l.span->visible ? 0 : 1;
    }
  }
  // Both kinds of span the short way skips or judges are met.
  EXPECT_GT(crossing, 20);
  EXPECT_GT(hidden, 20);
}

TEST(AdjustableSearchStandardLength, AnswersAsTheLinesOwnTest) {
  // Every type on its line's sample catalogue, and the fallback type on each: at every stock
  // length of the type's section, the edges of its 0.1 mm band, and lengths no number matches.
  test_support::loadSampleCatalogues();
  int standard = 0;
  std::vector<BeltDriveType> types = BeltDriveType::values();
  for (const BeltDriveType& type : types) {
    for (const ProductLine line :
         {ProductLines::of(type), ProductLine::dravik, ProductLine::talvyn}) {
      if (line == ProductLine::none) continue;
      const std::shared_ptr<const BaseBeltData> catalogue = lineCatalogue(line);
      ASSERT_NE(catalogue, nullptr);
      std::vector<double> lengths = {0,
                                     -1,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     1e300};
      if (const CatalogueIndex::Section* section = catalogue->index().section(type)) {
        for (const auto* list :
             {&section->byPitchLength, &section->byDatumLength, &section->byEffectiveLength}) {
          for (const CatalogueIndex::Entry& e : *list) {
            for (const double delta : {0.0, 0.0999, -0.0999, 0.1, -0.1, 0.1000001, 0.05}) {
              lengths.push_back(e.value + delta);
            }
            lengths.push_back(std::nextafter(e.value + 0.1, 0.0));
          }
        }
      }
      const AdjustableSearch search(type, *catalogue);
      SCOPED_TRACE(std::string(type.name()) + " on " + std::string(ProductLines::name(line)));
      for (const double length : lengths) {
        const bool expected = BeltDriveUtils::isStandardLength(type, *catalogue, length);
        EXPECT_EQ(search.isStandardLength(length), expected) << length;
        standard += expected ? 1 : 0;
      }
    }
  }
  EXPECT_GT(standard, 100);
}

TEST(AdjustableSearchRecord, HoldsTheValidationOnlyWhileEveryFieldDoes) {
  // A search records the drive where it ends; the record is the drive's only while the pulley
  // stands there, the pair is the same and every field validation writes is as recorded.
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, {800, 0})}};
  drive.belt.adjustableIndex = 1;
  drive.belt.validate(drive, type, data);
  AdjustableSearch search(type, data);
  ASSERT_TRUE(drive.belt.moveAdjustable(drive, search, {800, 0}, 60, 40, drive.belt.length + 30));
  const Point at = *drive.pulleys[1].origin;
  ASSERT_TRUE(search.holdsValidated(drive, at));
  EXPECT_FALSE(search.holdsValidated(drive, Point{at.x + 1e-3, at.y}));

  auto flip = [](double& v) { v = std::nextafter(v, v + 1); };
  auto flipPoint = [&](Point& p) { flip(p.y); };
  std::vector<std::function<void(BeltDriveXY&)>> changes;
  for (std::size_t k = 0; k < 2; ++k) {
    changes.push_back([k](BeltDriveXY& d) { d.pulleys[k].isCollision ^= true; });
    changes.push_back([k](BeltDriveXY& d) { d.pulleys[k].span->visible ^= true; });
    changes.push_back([k](BeltDriveXY& d) { d.pulleys[k].span->collision ^= true; });
    changes.push_back([k, flip](BeltDriveXY& d) { flip(d.pulleys[k].span->length); });
    changes.push_back([k, flipPoint](BeltDriveXY& d) { flipPoint(d.pulleys[k].span->curr); });
    changes.push_back([k, flipPoint](BeltDriveXY& d) { flipPoint(d.pulleys[k].span->next); });
    changes.push_back([k](BeltDriveXY& d) { d.pulleys[k].arc->visible ^= true; });
    changes.push_back([k](BeltDriveXY& d) { d.pulleys[k].arc->collision ^= true; });
    changes.push_back([k, flip](BeltDriveXY& d) { flip(d.pulleys[k].arc->length); });
    changes.push_back([k, flip](BeltDriveXY& d) { flip(d.pulleys[k].arc->angle); });
    changes.push_back([k, flipPoint](BeltDriveXY& d) { flipPoint(d.pulleys[k].arc->prev); });
    changes.push_back([k, flipPoint](BeltDriveXY& d) { flipPoint(d.pulleys[k].arc->curr); });
    changes.push_back([k, flip](BeltDriveXY& d) { flip(d.pulleys[k].tensioner->angle); });
  }
  changes.push_back([](BeltDriveXY& d) { d.belt.isCollision ^= true; });
  changes.push_back([](BeltDriveXY& d) { d.belt.isStandardLength ^= true; });
  changes.push_back([flip](BeltDriveXY& d) { flip(d.belt.length); });
  changes.push_back([flip](BeltDriveXY& d) { flip(d.belt.adjustAngle); });
  // The pair: the other pulley's diameter and position, which pulley moves.
  changes.push_back([](BeltDriveXY& d) { d.pulleys[0].diameter += 1; });
  changes.push_back([](BeltDriveXY& d) { d.pulleys[0].origin = test_support::pointAt(0, 1e-9); });
  changes.push_back([](BeltDriveXY& d) { d.belt.adjustableIndex = 0; });
  // Zero of the other sign compares equal to zero but is not the same bits.
  changes.push_back([](BeltDriveXY& d) {
    double& angle = d.pulleys[1].tensioner->angle;
    angle = std::signbit(angle) ? 0.0 : -0.0;
  });

  for (std::size_t c = 0; c < changes.size(); ++c) {
    SCOPED_TRACE(c);
    // A drive of records of its own, validated as the search left the first one.
    BeltDriveXY copy{.pulleys = {makePulley(200, {0, 0}), makePulley(120, at)}};
    copy.belt.adjustableIndex = 1;
    copy.belt.validate(copy, type, data);
    ASSERT_TRUE(search.holdsValidated(copy, at));
    changes[c](copy);
    EXPECT_FALSE(search.holdsValidated(copy, at));
  }
}

// Every field validation writes, bit for bit.
std::vector<std::uint64_t> fieldsOf(const BeltDriveXY& drive) {
  std::vector<std::uint64_t> out;
  auto add = [&](double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); };
  auto addPoint = [&](const Point& p) {
    add(p.x);
    add(p.y);
  };
  for (const PulleyXY& p : drive.pulleys) {
    addPoint(*p.origin);
    out.push_back(p.isCollision);
    out.push_back(p.span->visible * 2 + p.span->collision);
    add(p.span->length);
    addPoint(p.span->curr);
    addPoint(p.span->next);
    out.push_back(p.arc->visible * 2 + p.arc->collision);
    add(p.arc->length);
    add(p.arc->angle);
    addPoint(p.arc->prev);
    addPoint(p.arc->curr);
    add(p.tensioner->angle);
  }
  out.push_back(drive.belt.isCollision * 2 + drive.belt.isStandardLength);
  add(drive.belt.length);
  add(drive.belt.adjustAngle);
  return out;
}

TEST(AdjustableSearchStart, AFirstFailureAwayFromTheStartEndsThereAsThePlainSearch) {
  // The drive stands where a search found its length when the pair's first failing search sends
  // it back to the start: the remembered search settles it there from the start's pulley steps.
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  for (const int adjustable : {0, 1}) {
    SCOPED_TRACE(adjustable);
    const Point start = adjustable == 0 ? Point{0, 0} : Point{800, 0};
    auto make = [&] {
      BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, {800, 0})}};
      drive.belt.adjustableIndex = adjustable;
      drive.belt.validate(drive, type, data);
      return drive;
    };
    BeltDriveXY plain = make();
    BeltDriveXY remembered = make();
    AdjustableSearch search(type, data);
    const double base = plain.belt.length;
    for (const double target : {base + 30, base + 900, base - 20, base - 700, base + 10}) {
      SCOPED_TRACE(target - base);
      const bool a = plain.belt.moveAdjustable(plain, type, data, start, 60, 40, target);
      const bool b = remembered.belt.moveAdjustable(remembered, search, start, 60, 40, target);
      EXPECT_EQ(a, b);
      EXPECT_EQ(fieldsOf(plain), fieldsOf(remembered));
    }
  }
}

TEST(SearchValidation, LeavesTheDriveAsValidationDoes) {
  // Apart, touching, overlapping, of negative effective diameter, sharing a record or with the
  // fixed pulley adjustable: validation through a search leaves every field as validation does,
  // and fails where it fails.
  VBeltData data;
  data.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
      {.section = "B", .datumDiameterDifferential = "-60", .effectiveDiameterDifferential = {}}};
  const BeltDriveType& type = BeltDriveType::stNaClassicalB;
  const AdjustableSearch search(type, data);
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> diameter(5, 400);
  std::uniform_real_distribution<double> unit(0, 1);
  int apart = 0;
  for (int i = 0; i < 3000; ++i) {
    const double d0 = diameter(random);
    const double d1 = diameter(random);
    const double angle = unit(random) * 2 * std::acos(-1.0);
    const double c = unit(random) * (d0 + d1) * (i % 2 == 0 ? 1 : 8);
    const Point c0{unit(random) * 100, unit(random) * 100};
    const Point c1{c0.x + c * std::cos(angle), c0.y + c * std::sin(angle)};
    auto make = [&] {
      BeltDriveXY drive{.pulleys = {makePulley(d0, c0), makePulley(d1, c1)}};
      drive.belt.adjustableIndex = i % 7 == 0 ? 2 : i % 2;
      if (i % 11 == 0) drive.pulleys[1].arc = drive.pulleys[0].arc;
      return drive;
    };
    BeltDriveXY plain = make();
    BeltDriveXY searched = make();
    bool plainThrew = false;
    bool searchedThrew = false;
    try {
      plain.belt.validate(plain, type, data);
    } catch (const std::exception&) {
      plainThrew = true;
    }
    try {
      searched.belt.validate(searched, search);
    } catch (const std::exception&) {
      searchedThrew = true;
    }
    SCOPED_TRACE(i);
    EXPECT_EQ(plainThrew, searchedThrew);
    EXPECT_EQ(fieldsOf(plain), fieldsOf(searched));
    apart += !plain.pulleys[0].isCollision && !plainThrew ? 1 : 0;
  }
  EXPECT_GT(apart, 1000);
}

}  // namespace
}  // namespace quorvane

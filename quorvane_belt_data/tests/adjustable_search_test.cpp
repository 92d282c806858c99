// The remembered search over stock lengths must leave the drive exactly as the plain search:
// both run side by side over the same calls and every field validation writes is compared bit
// for bit after each call.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quorvane_belt_data/models/adjustable_halving.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/adjustable_stock_skip.h"
#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "support/drive_fixtures.h"

namespace quorvane {
namespace {

using test_support::makePulley;

std::string hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string hex(const Point& p) {
  return "(" + hex(p.x) + "," + hex(p.y) + ")";
}

// Every field validation writes, exactly.
std::string stateOf(const BeltDriveXY& drive) {
  std::string out;
  for (const PulleyXY& p : drive.pulleys) {
    const SpanXY& s = *p.span;
    const ArcXY& a = *p.arc;
    out += "pulley " + hex(*p.origin) + " collision " + std::to_string(p.isCollision) + " span " +
           std::to_string(s.visible) + std::to_string(s.collision) + " " + hex(s.length) + " " +
           hex(s.curr) + hex(s.next) + " arc " + std::to_string(a.visible) +
           std::to_string(a.collision) + " " + hex(a.length) + " " + hex(a.angle) + " " +
           hex(a.prev) + hex(a.curr) + " tensioner " + hex(p.tensioner->angle) + "\n";
  }
  const Belt& b = drive.belt;
  out += "belt " + std::to_string(b.isCollision) + std::to_string(b.isStandardLength) + " " +
         hex(b.length) + " " + hex(b.adjustAngle) + "\n";
  return out;
}

struct Catalogues {
  SyncBeltData sync;
  VBeltData vbelt;
  Catalogues() {
    vbelt.datumDiameterDifferentials =
        std::vector<DatumDiameterDifferential>{{.section = "B",
                                                .datumDiameterDifferential = "10",
                                                .effectiveDiameterDifferential = std::nullopt}};
  }
};

struct Call {
  double forward, backward, target;
};

struct Layout {
  const char* name;
  const BeltDriveType* type;
  double d0, d1;
  Point c0, c1;
  int adjustable;
};

class AdjustableSearchTest : public ::testing::TestWithParam<Layout> {
 protected:
  Catalogues catalogues;

  const BaseBeltData& dataFor(const BeltDriveType& type) const {
    return type == BeltDriveType::stNaClassicalB
               ? static_cast<const BaseBeltData&>(catalogues.vbelt)
               : catalogues.sync;
  }

  BeltDriveXY makeDrive(const Layout& l) const {
    BeltDriveXY drive{.pulleys = {makePulley(l.d0, l.c0), makePulley(l.d1, l.c1)}};
    drive.belt.adjustableIndex = l.adjustable;
    drive.belt.validate(drive, *l.type, dataFor(*l.type));
    return drive;
  }

  // Validation's belt length with the layout's adjustable pulley `travel` from its start along the
  // drive's adjusting direction, at the rounded position a search would probe.
  static double lengthAtTravel(const Layout& l, const BeltDriveXY& drive,
                               const AdjustableSearch& search, double travel) {
    const Point start = l.adjustable == 0 ? l.c0 : l.c1;
    const Point u = drive_geometry::unitOf(drive.belt.adjustAngle);
    const Point at =
        drive_geometry::round3(drive_geometry::add(start, drive_geometry::scale(u, travel)));
    return AdjustableSearch::validatedProbe(drive, l.adjustable, search.differential(), at).length;
  }

  // Runs the calls on two copies of the drive, one plain and one through a remembered search,
  // and compares them after every call. `between` may change both drives between calls.
  // Gives how many calls reached their target.
  template <typename Between>
  int compare(const Layout& l, const std::vector<Call>& calls, Between between) {
    const BaseBeltData& data = dataFor(*l.type);
    BeltDriveXY plain = makeDrive(l);
    BeltDriveXY remembered = makeDrive(l);
    AdjustableSearch search(*l.type, data);
    const Point start = l.adjustable == 0 ? l.c0 : l.c1;
    int reached = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Call& c = calls[i];
      SCOPED_TRACE(::testing::Message() << l.name << " call " << i << " target " << c.target);
      const std::size_t own = static_cast<std::size_t>(l.adjustable);
      const Point* plainBefore = plain.pulleys[own].origin.get();
      const Point* rememberedBefore = remembered.pulleys[own].origin.get();
      const bool a =
          plain.belt.moveAdjustable(plain, *l.type, data, start, c.forward, c.backward, c.target);
      const bool b = remembered.belt.moveAdjustable(remembered, search, start, c.forward,
                                                    c.backward, c.target);
      EXPECT_EQ(a, b);
      EXPECT_EQ(stateOf(plain), stateOf(remembered));
      if (a != b || stateOf(plain) != stateOf(remembered)) return reached;
      reached += a ? 1 : 0;
      // A moved or revalidated pulley holds a point of its own; the remembered search may keep
      // the point only where nothing else holds it.
      if (plain.pulleys[own].origin.get() != plainBefore) {
        EXPECT_TRUE(remembered.pulleys[own].origin.get() != rememberedBefore ||
                    remembered.pulleys[own].origin.use_count() == 1);
      }
      between(plain, remembered, i);
    }
    return reached;
  }
};

// Stock lengths around the drive's length: unreachable below, a reachable band, unreachable
// above, in rising order and again in a shuffled order, with travels that change with the length
// (as the allowance rows do) and some that send an end into the other pulley.
std::vector<Call> stockLengthCalls(double base) {
  std::vector<Call> calls;
  for (double delta = -400; delta <= 400; delta += 4.3) {
    const double takeUp = delta < 0 ? 60 : 45;
    calls.push_back({takeUp, 30, base + delta});
  }
  for (const double delta : {120.0, -300.0, 7.5, 7.5, 350.0, -20.0, 0.004, 61.0}) {
    calls.push_back({100, 40, base + delta});
  }
  calls.push_back({-2000, 40, base + 20});  // the forward end lies inside the other pulley
  calls.push_back({50, 2000, base - 30});   // so does the backward end
  calls.push_back({50, 2000, base + 30});
  return calls;
}

double lengthOf(const BeltDriveXY& drive) {
  return drive.belt.length;
}

TEST_P(AdjustableSearchTest, LeavesTheDriveAsThePlainSearch) {
  const Layout& l = GetParam();
  const double base = lengthOf(makeDrive(l));
  const std::vector<Call> calls = stockLengthCalls(base);
  const int reached = compare(l, calls, [](BeltDriveXY&, BeltDriveXY&, std::size_t) {});
  // Both outcomes are exercised.
  EXPECT_GT(reached, 3);
  EXPECT_LT(reached, static_cast<int>(calls.size()) - 3);
}

TEST_P(AdjustableSearchTest, StartsAgainWhenThePairChanges) {
  // Between calls the other pulley changes its diameter, then its position: what was remembered
  // for the earlier pair must not be used.
  const Layout& l = GetParam();
  const double base = lengthOf(makeDrive(l));
  std::vector<Call> calls;
  for (int round = 0; round < 3; ++round) {
    for (const double delta : {-200.0, 35.0, 90.0, 35.0, 300.0}) {
      calls.push_back({80, 40, base + delta});
    }
  }
  const std::size_t other = static_cast<std::size_t>(1 - l.adjustable);
  const int reached =
      compare(l, calls, [&](BeltDriveXY& plain, BeltDriveXY& remembered, std::size_t i) {
        if (i == 4) {
          plain.pulleys[other].diameter += 40;
          remembered.pulleys[other].diameter += 40;
        } else if (i == 9) {
          plain.pulleys[other].origin = std::make_shared<Point>(Point{-30, 12});
          remembered.pulleys[other].origin = std::make_shared<Point>(Point{-30, 12});
        }
      });
  EXPECT_GT(reached, 0);
}

TEST_P(AdjustableSearchTest, HalvingsFromTheSameEndsTakeEachTurnAfresh) {
  // Searches from the same travel ends towards targets close together, and back, share their
  // first halving steps and split where a step turns the other way; then the other pulley moves a
  // little along the line of centres, so the same ends and nearly the same turns come again with
  // other centre distances.
  const Layout& l = GetParam();
  const double base = lengthOf(makeDrive(l));
  std::vector<Call> calls;
  for (int round = 0; round < 2; ++round) {
    for (const double delta : {12.0, 12.5, 30.0, 12.0, 47.0, 29.0, 30.5}) {
      calls.push_back({80, 40, base + delta});
    }
  }
  const std::size_t own = static_cast<std::size_t>(l.adjustable);
  const std::size_t other = 1 - own;
  int moved = 0;
  const int reached =
      compare(l, calls, [&](BeltDriveXY& plain, BeltDriveXY& remembered, std::size_t i) {
        if (i != 6) return;
        const Point fixed = *plain.pulleys[other].origin;
        const Point adjustable = *plain.pulleys[own].origin;
        const double c = std::hypot(adjustable.x - fixed.x, adjustable.y - fixed.y);
        const Point to{fixed.x + 1.5 * (adjustable.x - fixed.x) / c,
                       fixed.y + 1.5 * (adjustable.y - fixed.y) / c};
        plain.pulleys[other].origin = std::make_shared<Point>(to);
        remembered.pulleys[other].origin = std::make_shared<Point>(to);
        ++moved;
      });
  EXPECT_EQ(moved, 1);
  EXPECT_GT(reached, 8);
}

TEST_P(AdjustableSearchTest, ADriveValidatedThroughTheSearchComesBackAsValidated) {
  // Validation through the search remembers the drive where the pulleys stand apart, and a
  // failed search from there puts that back. Each round sets the adjustable pulley on a new
  // start without validating it, validates both drives there and runs lengths that mostly fail.
  const Layout& l = GetParam();
  const BaseBeltData& data = dataFor(*l.type);
  BeltDriveXY plain = makeDrive(l);
  BeltDriveXY remembered = makeDrive(l);
  AdjustableSearch search(*l.type, data);
  const std::size_t own = static_cast<std::size_t>(l.adjustable);
  const Point home = l.adjustable == 0 ? l.c0 : l.c1;
  const double base = lengthOf(plain);
  int failed = 0;
  for (const Point offset : {Point{0, 0}, Point{7.25, -3.5}, Point{-12, 4}}) {
    const Point start{home.x + offset.x, home.y + offset.y};
    plain.pulleys[own].origin = std::make_shared<Point>(start);
    remembered.pulleys[own].origin = std::make_shared<Point>(start);
    plain.belt.validate(plain, *l.type, data);
    remembered.belt.validate(remembered, search);
    ASSERT_EQ(stateOf(plain), stateOf(remembered));
    for (const double delta : {-300.0, 250.0, 20.0, -280.0, 400.0}) {
      SCOPED_TRACE(::testing::Message() << l.name << " start " << hex(start) << " delta " << delta);
      const bool a = plain.belt.moveAdjustable(plain, *l.type, data, start, 60, 30, base + delta);
      const bool b =
          remembered.belt.moveAdjustable(remembered, search, start, 60, 30, base + delta);
      ASSERT_EQ(a, b);
      ASSERT_EQ(stateOf(plain), stateOf(remembered));
      failed += a ? 0 : 1;
    }
  }
  EXPECT_GT(failed, 6);
}

TEST_P(AdjustableSearchTest, ASkippedCallIsOneThatFailsWithoutATrace) {
  // Two remembered searches over the same calls, one always calling, one asking failsAtEnds
  // first and skipping where it says so; the pair changes twice on the way. After every call the
  // drives, and the searches' later answers, must agree bit for bit.
  const Layout& l = GetParam();
  const BaseBeltData& data = dataFor(*l.type);
  const double base = lengthOf(makeDrive(l));
  std::vector<Call> calls = stockLengthCalls(base);
  const std::vector<Call> again = stockLengthCalls(base + 60);
  calls.insert(calls.end(), again.begin(), again.end());
  BeltDriveXY full = makeDrive(l);
  BeltDriveXY skipping = makeDrive(l);
  AdjustableSearch fullSearch(*l.type, data);
  AdjustableSearch skippingSearch(*l.type, data);
  const Point start = l.adjustable == 0 ? l.c0 : l.c1;
  const std::size_t other = static_cast<std::size_t>(1 - l.adjustable);
  int skipped = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(::testing::Message() << l.name << " call " << i << " target " << c.target);
    const bool a =
        full.belt.moveAdjustable(full, fullSearch, start, c.forward, c.backward, c.target);
    bool b = false;
    if (skippingSearch.failsAtEnds(skipping, start, c.forward, c.backward, c.target)) {
      ++skipped;
    } else {
      b = skipping.belt.moveAdjustable(skipping, skippingSearch, start, c.forward, c.backward,
                                       c.target);
    }
    ASSERT_EQ(a, b);
    ASSERT_EQ(stateOf(full), stateOf(skipping));
    if (i == 40 || i == 100) {
      for (BeltDriveXY* drive : {&full, &skipping}) drive->pulleys[other].diameter += 20;
    }
  }
  // The skip is taken.
  EXPECT_GT(skipped, 10);
}

TEST_P(AdjustableSearchTest, TravelsNotMetBeforeAreSkippedOnlyWhereTheCallFails) {
  // Every call has travels of its own, so a skip can only come from ends bounded by remembered
  // ones. Travels shrink and grow in turn around the remembered ends, targets run in fine steps
  // across the belt lengths at the far and near travel ends (from well short to well over): the
  // skipping drive must stay bit for bit the always-calling one, and the skip must be taken.
  const Layout& l = GetParam();
  const BaseBeltData& data = dataFor(*l.type);
  BeltDriveXY full = makeDrive(l);
  BeltDriveXY skipping = makeDrive(l);
  AdjustableSearch fullSearch(*l.type, data);
  AdjustableSearch skippingSearch(*l.type, data);
  const Point start = l.adjustable == 0 ? l.c0 : l.c1;
  const double base = full.belt.length;
  auto lengthAt = [&](double travel) { return lengthAtTravel(l, full, fullSearch, travel); };
  const double farLength = lengthAt(60);
  const double nearLength = lengthAt(-30);
  std::vector<Call> calls = {{60, 30, base + 5000}, {60, 30, base - 5000}};
  // Resting again after each far failure, targets just beyond the remembered far (near) end's
  // belt, with a forward (backward) travel a little shorter or longer than remembered: the
  // shorter ones fail, the longer ones reach the target unless they still fall short of it.
  for (const double change : {-10.0, -1.0, -0.001, 0.001, 0.1, 1.0, 10.0}) {
    for (const double beyond : {-0.2, -0.02, 0.005, 0.031, 0.05, 0.2, 1.0, 4.0}) {
      calls.push_back({60, 30, base + 5000});
      calls.push_back({60 + change, 30, farLength + beyond});
      calls.push_back({60, 30, base + 5000});
      calls.push_back({60, 30 + change, nearLength - beyond});
    }
  }
  int k = 0;
  for (const double centre : {farLength, nearLength}) {
    for (double offset = -1.5; offset <= 1.5; offset += 0.0173, ++k) {
      const double grow = (k % 4 == 0) ? 0.8 : -0.013 * (k % 7);
      calls.push_back({60 + grow + 1e-6 * k, 30 - grow + 1e-6 * k, centre + offset});
    }
  }
  for (double offset = -60; offset <= 60; offset += 0.91, ++k) {
    calls.push_back({60 - 0.01 * (k % 5) + 1e-6 * k, 30 + 1e-6 * k, farLength + offset});
  }
  int skipped = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(::testing::Message() << l.name << " call " << i << " target " << c.target);
    const bool a =
        full.belt.moveAdjustable(full, fullSearch, start, c.forward, c.backward, c.target);
    bool b = false;
    if (skippingSearch.failsAtEnds(skipping, start, c.forward, c.backward, c.target)) {
      ++skipped;
    } else {
      b = skipping.belt.moveAdjustable(skipping, skippingSearch, start, c.forward, c.backward,
                                       c.target);
    }
    ASSERT_EQ(a, b);
    ASSERT_EQ(stateOf(full), stateOf(skipping));
  }
  EXPECT_GT(skipped, 20);
}

TEST_P(AdjustableSearchTest, ASearchStoppedAtRememberedEndsEndsAsThePlainSearch) {
  // After a reached target the drive does not rest; the next search may still be known to stop
  // at its travel ends from the ends remembered for the pair. Travels a little shorter and longer
  // than remembered, targets just short of and beyond the remembered belts: the remembered search
  // must leave the drive as the plain one after every call.
  const Layout& l = GetParam();
  BeltDriveXY probeDrive = makeDrive(l);
  const double base = probeDrive.belt.length;
  AdjustableSearch probeSearch(*l.type, dataFor(*l.type));
  auto lengthAt = [&](double travel) { return lengthAtTravel(l, probeDrive, probeSearch, travel); };
  const double farLength = lengthAt(60);
  const double nearLength = lengthAt(-30);
  std::vector<Call> calls = {{60, 30, base + 5000}, {60, 30, base - 5000}};
  for (const double change : {-10.0, -0.001, 0.5, 5.0, 40.0}) {
    for (const double beyond : {-0.2, 0.005, 0.031, 0.2, 3.0}) {
      calls.push_back({60, 30, (farLength + nearLength) / 2});
      calls.push_back({60 + change, 30, farLength + beyond});
      calls.push_back({60, 30, (farLength + nearLength) / 2 + 1});
      calls.push_back({60, 30 + change, nearLength - beyond});
    }
  }
  const int reached = compare(l, calls, [](BeltDriveXY&, BeltDriveXY&, std::size_t) {});
  EXPECT_GT(reached, 50);
}

TEST_P(AdjustableSearchTest, AStockSkipAnswersAsFailsAtEndsOverALoopOfLengths) {
  // A loop of lengths as the engines run it: ask, and call only where the answer is no. One
  // drive is asked in full at every length, its twin through one StockSkip over the whole loop.
  // Runs of skipped lengths change target and travels from one length to the next (some not met
  // before), and take targets at the drive's own length, also with both travel ends behind the
  // start, where only the target's own test refuses the skip. Reached lengths move the pulley,
  // failed calls leave it resting on a new point. Every answer and the drives must agree.
  const Layout& l = GetParam();
  const BaseBeltData& data = dataFor(*l.type);
  BeltDriveXY full = makeDrive(l);
  BeltDriveXY skipping = makeDrive(l);
  AdjustableSearch fullSearch(*l.type, data);
  AdjustableSearch skippingSearch(*l.type, data);
  AdjustableSearch::StockSkip skip(skippingSearch);
  const Point start = l.adjustable == 0 ? l.c0 : l.c1;
  const double base = full.belt.length;
  std::vector<Call> calls = stockLengthCalls(base);
  for (int round = 0; round < 3; ++round) {
    for (const double delta : {900.0, 905.0, 0.005, 910.0, -700.0, 40.0, 950.0, -650.0}) {
      for (const double forward : {60.0, 45.0, 60.0, 59.5 - round}) {
        calls.push_back(
            {forward, 30, delta == 0.005 ? base + delta : base + delta + forward / 100});
      }
    }
    for (const double delta : {900.0, 905.0, 0.005, 910.0, -0.004, -700.0, -705.0, 0.003}) {
      calls.push_back({-20, 60, base + delta});
    }
  }
  int skipped = 0;
  int runs = 0;
  bool lastSkipped = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(::testing::Message() << l.name << " call " << i << " target " << c.target);
    const bool a = fullSearch.failsAtEnds(full, start, c.forward, c.backward, c.target);
    const bool b = skip.skipsLength(skipping, start, c.forward, c.backward, c.target);
    ASSERT_EQ(a, b);
    if (!a) {
      ASSERT_EQ(full.belt.moveAdjustable(full, fullSearch, start, c.forward, c.backward, c.target),
                skipping.belt.moveAdjustable(skipping, skippingSearch, start, c.forward, c.backward,
                                             c.target));
      ASSERT_EQ(stateOf(full), stateOf(skipping));
    }
    skipped += a ? 1 : 0;
    runs += a && lastSkipped ? 1 : 0;
    lastSkipped = a;
  }
  // Lengths skipped right after a skipped one are judged by their own tests alone.
  EXPECT_GT(runs, 30);
  EXPECT_LT(skipped, static_cast<int>(calls.size()) - 30);
}

TEST_P(AdjustableSearchTest, FollowingLengthsAnswerAsTheSkipAtTheNextLengthOfTheSameTravels) {
  // After a skipped length, a loop judges the next one of the same travels by FollowingLengths
  // alone: it must answer as the skip would. Runs of targets cross the remembered ends and the
  // drive's own length, with ends the failed searches met and with ends only bounded by others.
  const Layout& l = GetParam();
  BeltDriveXY drive = makeDrive(l);
  AdjustableSearch search(*l.type, dataFor(*l.type));
  AdjustableSearch::StockSkip skip(search);
  const Point start = l.adjustable == 0 ? l.c0 : l.c1;
  const double base = drive.belt.length;
  std::vector<Call> calls = stockLengthCalls(base);
  auto lengthAt = [&](double travel) { return lengthAtTravel(l, drive, search, travel); };
  const double farLength = lengthAt(60);
  const double nearLength = lengthAt(-30);
  for (int round = 0; round < 3; ++round) {
    for (const double forward : {45.0, 61.0 + round, 60.0, 58.5 - round}) {
      for (const double delta :
           {900.0, 905.0, 0.005, -0.004, 0.02, 910.0, -700.0, -705.0, 40.0, 950.0, 951.0}) {
        calls.push_back({forward, 30, base + delta});
      }
    }
    // Targets just beyond remembered ends whose belts are the closed form's.
    for (const double target : {base + 905, farLength + 0.006, base + 906, farLength + 0.02,
                                base - 705, nearLength - 0.006, base - 706, nearLength - 0.02}) {
      calls.push_back({60, 30, target});
    }
    // Both ends behind the start, met by failed searches: only the target's own test refuses a
    // length.
    for (const double delta : {0.5, 0.6, 900.0, 0.005, 905.0, -0.004, 910.0, 0.003}) {
      calls.push_back({-20, 60, base + delta});
    }
    // Ends not met, one beyond the remembered ones: a skip by the other end decides nothing.
    for (const double delta : {-705.0, 950.0, -706.0, 951.0}) {
      calls.push_back({150.0 + round, 20, base + delta});
    }
    // A target skipped at the remembered ends but not at the next travels.
    for (const double forward : {60.0, 60.0, 150.0 + round}) {
      calls.push_back({forward, forward == 60 ? 30.0 : 20.0, base + 952});
    }
  }
  AdjustableSearch::StockSkip::FollowingLengths again;
  bool afterSkip = false;
  Call last{};
  int agreed[2] = {0, 0};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    SCOPED_TRACE(::testing::Message() << l.name << " call " << i << " target " << c.target);
    const bool judged = afterSkip && again(c.forward, c.backward, c.target);
    const bool skipped = skip.skipsLength(drive, start, c.forward, c.backward, c.target);
    // Other travels are left to the skip.
    if (afterSkip && c.forward == last.forward && c.backward == last.backward) {
      ASSERT_EQ(judged, skipped);
      ++agreed[skipped ? 1 : 0];
    } else {
      ASSERT_FALSE(judged);
    }
    afterSkip = skipped;
    if (skipped) {
      again = skip.followingLengths(c.forward, c.backward);
    } else {
      drive.belt.moveAdjustable(drive, search, start, c.forward, c.backward, c.target);
    }
    last = c;
  }
  EXPECT_GT(agreed[0], 10);
  EXPECT_GT(agreed[1], 30);
}

TEST_P(AdjustableSearchTest, FollowingLengthsSkipBeyondATargetOnlyWhereTheySkipEveryTargetBeyond) {
  // A loop may judge the rising lengths of one travels all together once FollowingLengths holds for
  // every target above (below) one of them. Around the travel ends' lengths and the resting length,
  // where that stops, every target at or beyond one it is claimed for must be skipped by
  // FollowingLengths.
  const Layout& l = GetParam();
  BeltDriveXY drive = makeDrive(l);
  AdjustableSearch search(*l.type, dataFor(*l.type));
  AdjustableSearch::StockSkip skip(search);
  const Point start = l.adjustable == 0 ? l.c0 : l.c1;
  const double base = drive.belt.length;
  auto lengthAt = [&](double travel) { return lengthAtTravel(l, drive, search, travel); };
  int claimed[2] = {0, 0};
  // Travels searched from the resting drive, whose ends are remembered, then travels never
  // searched, judged by the distances of their ends.
  int bounded = 0;
  const std::vector<Call> calls = {Call{60, 30, base + 900},  Call{60, 30, base - 700},
                                   Call{150, 20, base + 950}, Call{-20, 60, base + 900},
                                   Call{45, 30, base - 705},  Call{50, 25, base + 960},
                                   Call{55, 28, base - 720}};
  for (const Call& c : calls) {
    SCOPED_TRACE(::testing::Message() << l.name << " travels " << c.forward << " " << c.backward);
    if (c.forward == 50 || c.forward == 55) {
      ++bounded;
    } else {
      // A failed search leaves the drive resting at the start; asked again from there it
      // remembers the travel ends, and the call is then skipped.
      for (int call = 0; call < 2; ++call) {
        ASSERT_FALSE(
            drive.belt.moveAdjustable(drive, search, start, c.forward, c.backward, c.target));
      }
    }
    ASSERT_TRUE(skip.skipsLength(drive, start, c.forward, c.backward, c.target));
    const AdjustableSearch::StockSkip::FollowingLengths again =
        skip.followingLengths(c.forward, c.backward);
    std::vector<double> targets;
    // Around every travel end of the loop, the remembered ones whose lengths bound the others
    // among them.
    std::vector<double> around = {drive.belt.length};
    for (const Call& end : calls) {
      around.push_back(lengthAt(end.forward));
      around.push_back(lengthAt(-end.backward));
    }
    for (const double at : around) {
      for (const double d : {0.0, 0.005, 0.0099, 0.0105, 0.011, 0.0111, 0.012, 0.02, 0.03, 0.031,
                             0.05, 1.0, 300.0}) {
        targets.push_back(at + d);
        targets.push_back(at - d);
      }
    }
    std::sort(targets.begin(), targets.end());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "target " << hex(targets[i]));
      if (again.skipsEveryTargetFrom(targets[i])) {
        ++claimed[0];
        for (std::size_t j = i; j < targets.size(); ++j) {
          ASSERT_TRUE(again(c.forward, c.backward, targets[j])) << hex(targets[j]);
        }
      }
      if (again.skipsEveryTargetUpTo(targets[i])) {
        ++claimed[1];
        for (std::size_t j = 0; j <= i; ++j) {
          ASSERT_TRUE(again(c.forward, c.backward, targets[j])) << hex(targets[j]);
        }
      }
    }
  }
  EXPECT_EQ(bounded, 2);
  EXPECT_GT(claimed[0], 20);
  EXPECT_GT(claimed[1], 20);
}

const Layout kLayouts[] = {
    {"sync", &BeltDriveType::stNaTalvyn8M, 200, 120, {0, 0}, {800, 0}, 1},
    {"sync tilted", &BeltDriveType::stNaTalvyn8M, 160, 315, {0, 0}, {420, 530}, 1},
    {"sync driver moves", &BeltDriveType::stNaTalvyn8M, 90, 250, {0, 0}, {-610, 75}, 0},
    {"vbelt", &BeltDriveType::stNaClassicalB, 140, 280, {0, 0}, {700, -40}, 1},
    {"vbelt vertical", &BeltDriveType::stNaClassicalB, 125, 125, {0, 0}, {0, 650}, 1},
    {"vbelt large ratio", &BeltDriveType::stNaClassicalB, 56, 900, {0, 0}, {1150, -260}, 1},
};

INSTANTIATE_TEST_SUITE_P(Layouts, AdjustableSearchTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST(PositionTableTest, KeepsWhatWasInsertedSinceTheLastClearAcrossManyClears) {
  // Emptying takes a new stamp instead of wiping the slots; over hundreds of clears (beyond the
  // stamps' range) and growths, the table must hold exactly what a map holds, positions told
  // apart by their bits (0 and -0 are two positions).
  PositionTable<int> table;
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> expected;
  auto keyOf = [](const Point& p) {
    return std::pair{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  auto pointOf = [&] {
    const int x = coordinate(random);
    return Point{x == 0 && random() % 2 ? -0.0 : x * 0.5, coordinate(random) * 0.25};
  };
  int value = 0;
  for (int round = 0; round < 700; ++round) {
    // Mostly small rounds, now and then one that grows the table.
    const int inserts = round % 97 == 3 ? 300 : static_cast<int>(random() % 12);
    for (int i = 0; i < inserts; ++i) {
      const Point p = pointOf();
      ++value;
      const int& kept = table.findOrInsert(p, [&] { return value; });
      const auto [at, inserted] = expected.try_emplace(keyOf(p), value);
      ASSERT_EQ(kept, at->second) << "round " << round;
    }
    for (int i = 0; i < 40; ++i) {
      const Point p = pointOf();
      const int* found = table.find(p);
      const auto at = expected.find(keyOf(p));
      ASSERT_EQ(found != nullptr, at != expected.end()) << "round " << round;
      if (found) {
        ASSERT_EQ(*found, at->second) << "round " << round;
      }
    }
    if (round % 5 != 4) {
      table.clear();
      expected.clear();
    }
  }
}

TEST(AdjustableSearchSkip, AnyChangeToTheRestingDriveOrTheCallEndsTheSkip) {
  // Two failed searches leave the drive resting with its travel ends remembered; a far target is
  // then skipped. Each change below to the drive, its pulleys or the call is one the search would
  // notice, so the skip must be refused; undoing nothing, each case starts afresh.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  const Point start{800, 0};
  struct Case {
    const char* name;
    std::function<void(BeltDriveXY&, Point&, double&, double&)> change;
  };
  auto nudge = [](double v) { return std::nextafter(v, 1e300); };
  std::shared_ptr<Point> held;
  const std::vector<Case> cases = {
      {"nothing", [](BeltDriveXY&, Point&, double&, double&) {}},
      {"belt length",
       [&](BeltDriveXY& d, Point&, double&, double&) { d.belt.length = nudge(d.belt.length); }},
      {"adjust angle", [&](BeltDriveXY& d, Point&, double&,
                           double&) { d.belt.adjustAngle = nudge(d.belt.adjustAngle); }},
      {"specific solution", [](BeltDriveXY& d, Point&, double&,
                               double&) { d.solutionType = TSolutionType::stSpecific; }},
      {"other diameter",
       [](BeltDriveXY& d, Point&, double&, double&) { d.pulleys[0].diameter += 1; }},
      {"own diameter",
       [](BeltDriveXY& d, Point&, double&, double&) { d.pulleys[1].diameter += 1; }},
      {"other position",
       [&](BeltDriveXY& d, Point&, double&, double&) {
         d.pulleys[0].origin = std::make_shared<Point>(Point{0, nudge(0)});
       }},
      {"own point replaced by an equal one",
       [](BeltDriveXY& d, Point&, double&, double&) {
         d.pulleys[1].origin = std::make_shared<Point>(*d.pulleys[1].origin);
       }},
      {"own point held elsewhere",
       [&](BeltDriveXY& d, Point&, double&, double&) { held = d.pulleys[1].origin; }},
      {"own point moved in place",
       [&](BeltDriveXY& d, Point&, double&, double&) {
         d.pulleys[1].origin->x = nudge(d.pulleys[1].origin->x);
       }},
      {"shared span",
       [](BeltDriveXY& d, Point&, double&, double&) { d.pulleys[0].span = d.pulleys[1].span; }},
      {"shared arc",
       [](BeltDriveXY& d, Point&, double&, double&) { d.pulleys[0].arc = d.pulleys[1].arc; }},
      {"shared tensioner", [](BeltDriveXY& d, Point&, double&,
                              double&) { d.pulleys[0].tensioner = d.pulleys[1].tensioner; }},
      {"other pulley adjustable",
       [](BeltDriveXY& d, Point&, double&, double&) { d.belt.adjustableIndex = 0; }},
      {"another start", [&](BeltDriveXY&, Point& from, double&, double&) { from.y = nudge(0); }},
      {"other travels reaching farther than any remembered end",
       [&](BeltDriveXY&, Point&, double& forward, double&) { forward += 2000; }},
      {"target between the ends",
       [&](BeltDriveXY& d, Point&, double&, double& target) { target = d.belt.length + 10; }},
      {"target at the drive's length",
       [&](BeltDriveXY& d, Point&, double&, double& target) { target = d.belt.length + 0.005; }},
      {"target no number",
       [](BeltDriveXY&, Point&, double&, double& target) { target = std::nan(""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, start)}};
    drive.belt.validate(drive, type, catalogues.sync);
    AdjustableSearch search(type, catalogues.sync);
    const double base = drive.belt.length;
    for (const double far : {base + 900, base + 1000}) {
      ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, start, 40, 30, far));
    }
    Point from = start;
    double forward = 40;
    double target = base + 1100;
    ASSERT_TRUE(search.failsAtEnds(drive, from, forward, 30, target));
    c.change(drive, from, forward, target);
    EXPECT_EQ(search.failsAtEnds(drive, from, forward, 30, target), c.name == cases[0].name);
    held.reset();
  }
}

TEST(AdjustableSearchSkip, EachCallIsJudgedByItsOwnTravels) {
  // Travels not met before are judged by their own travel ends, which are kept for the next call
  // with the same travels: a call with other travels in between must not be judged by them.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  const Point start{800, 0};
  BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, start)}};
  drive.belt.validate(drive, type, catalogues.sync);
  AdjustableSearch search(type, catalogues.sync);
  const double base = drive.belt.length;
  for (const double far : {base + 900, base + 1000}) {
    ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, start, 40, 30, far));
  }
  struct Step {
    double forward, backward;
    bool skipped;
  };
  // Shorter than the remembered travels: the far target is out of reach. Reaching farther than
  // any remembered end, or with the backward end inside the other pulley: not known.
  const Step steps[] = {{35, 30, true},    {2040, 30, false}, {35, 30, true}, {35, 30, true},
                        {36, 29, true},    {35, 2030, false}, {36, 29, true}, {40, 30, true},
                        {2040, 30, false}, {2040, 30, false}, {35, 30, true}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(::testing::Message() << "step " << i);
    EXPECT_EQ(search.failsAtEnds(drive, start, step.forward, step.backward, base + 1100),
              step.skipped);
  }
}

TEST(AdjustableSearchSkip, AStockSkipAsksInFullAfterAnyCall) {
  // Skipped lengths in a row, then one reached: the pulley moves and the drive no longer rests,
  // so no length after it may be skipped, even one skipped just before. Failing again, the drive
  // rests on a point of its own and skipping starts over.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  const Point start{800, 0};
  BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, start)}};
  drive.belt.validate(drive, type, catalogues.sync);
  AdjustableSearch search(type, catalogues.sync);
  const double base = drive.belt.length;
  for (const double far : {base + 900, base + 1000}) {
    ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, start, 40, 30, far));
  }
  AdjustableSearch::StockSkip skip(search);
  struct Step {
    double target;
    bool skipped;
    bool reached;  // the call's answer where it is not skipped
  };
  const Step steps[] = {{base + 1100, true, false}, {base + 1200, true, false},
                        {base + 10, false, true},   {base + 1100, false, false},
                        {base + 1200, true, false}, {base + 1300, true, false}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(::testing::Message() << "step " << i);
    ASSERT_EQ(skip.skipsLength(drive, start, 40, 30, step.target), step.skipped);
    if (!step.skipped) {
      EXPECT_EQ(drive.belt.moveAdjustable(drive, search, start, 40, 30, step.target), step.reached);
    }
  }
}

TEST(AdjustableSearchSkip, TheAcceleratorSwitchedOffSkipsNoLength) {
  // The same failed searches leave a length to skip with the accelerator on and none with it
  // off; the calls answer the same either way and leave the pulley where it was.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  const Point start{800, 0};
  for (const bool accelerated : {true, false}) {
    SCOPED_TRACE(::testing::Message() << "accelerated " << accelerated);
    BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(120, start)}};
    drive.belt.validate(drive, type, catalogues.sync);
    AdjustableSearch search(type, catalogues.sync, accelerated);
    const double base = drive.belt.length;
    for (const double far : {base + 900, base + 1000}) {
      ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, start, 40, 30, far));
    }
    AdjustableSearch::StockSkip skip(search);
    EXPECT_EQ(skip.skipsLength(drive, start, 40, 30, base + 1100), accelerated);
    EXPECT_FALSE(drive.belt.moveAdjustable(drive, search, start, 40, 30, base + 1100));
    EXPECT_EQ(drive.pulleys[1].origin->x, start.x);
    EXPECT_EQ(drive.pulleys[1].origin->y, start.y);
  }
}

TEST(AdjustableSearchStart, ACollidingStartTakesThePlainPath) {
  // The pulleys overlap at the start: validation there keeps spans of earlier probes, so the
  // remembered search must end exactly as the probe-by-probe one.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  auto drive = [&] {
    BeltDriveXY d{.pulleys = {makePulley(200, {0, 0}), makePulley(200, {800, 0})}};
    d.belt.validate(d, type, catalogues.sync);
    return d;
  };
  BeltDriveXY plain = drive();
  BeltDriveXY remembered = drive();
  AdjustableSearch search(type, catalogues.sync);
  const double base = plain.belt.length;
  // Start inside the other pulley; the forward end lies clear of it but too long.
  for (const double target : {base + 2000, base - 1000}) {
    const bool a =
        plain.belt.moveAdjustable(plain, type, catalogues.sync, {150, 0}, 600, 10, target);
    const bool b = remembered.belt.moveAdjustable(remembered, search, {150, 0}, 600, 10, target);
    EXPECT_EQ(a, b);
    EXPECT_EQ(stateOf(plain), stateOf(remembered));
  }
}

TEST(AdjustableSearchStart, AFailedSearchGivesAPointHeldElsewhereUp) {
  // Resting after a failed search, another failing one changes nothing, unless the pulley's
  // point is held elsewhere: then it gets a point of its own, as every search gives it.
  Catalogues catalogues;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  BeltDriveXY drive{.pulleys = {makePulley(200, {0, 0}), makePulley(200, {800, 0})}};
  drive.belt.validate(drive, type, catalogues.sync);
  AdjustableSearch search(type, catalogues.sync);
  const double base = drive.belt.length;
  ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, {800, 0}, 50, 50, base + 500));
  const Point* resting = drive.pulleys[1].origin.get();
  ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, {800, 0}, 50, 50, base + 600));
  EXPECT_EQ(drive.pulleys[1].origin.get(), resting);
  const std::shared_ptr<Point> held = drive.pulleys[1].origin;
  ASSERT_FALSE(drive.belt.moveAdjustable(drive, search, {800, 0}, 50, 50, base + 700));
  EXPECT_NE(drive.pulleys[1].origin.get(), held.get());
  EXPECT_EQ(drive.pulleys[1].origin->x, 800);
}

// Drives of every shape the engines meet and some they never do: the closed-form length must stay
// within a thousandth of its stated bound of validation's, and validation must find no crossing
// wherever the closed form answers.
struct ProbeCase {
  double d0, d1, differential;
  Point c0, c1;
  int adjustable;
};

std::vector<ProbeCase> probeCases() {
  std::vector<ProbeCase> cases = {
      {200, 120, 0, {0, 0}, {800, 0}, 1},          // level
      {125, 125, 10, {0, 0}, {0, 650}, 1},         // vertical, equal diameters
      {125, 125, 0, {0, 0}, {1e-9, 650}, 0},       // a hair off vertical
      {90, 250, 0, {0, 0}, {-610, 75}, 0},         // the driver moves
      {56, 900, 10, {0, 0}, {1150, -260}, 1},      // large ratio
      {20, 2000, 0, {0, 0}, {1012, 0}, 1},         // just apart, extreme ratio
      {300, 300, 0, {0, 0}, {300.0001, 0}, 1},     // all but touching
      {100, 100, -3, {5e5, -5e5}, {5e5, 4e5}, 1},  // far from the origin
      {1, 1, 0, {0, 0}, {40, 30}, 1},              // tiny pulleys
  };
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> diameter(20, 1200);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 4000; ++i) {
    const double d0 = diameter(random);
    const double d1 = diameter(random);
    const double dd = i % 3 == 0 ? 0 : (i % 3 == 1 ? 10 : -2.5);
    const double angle = unit(random) * 2 * std::acos(-1.0);
    // Mostly working centre distances, some within a millimetre of touching.
    const double reach = (d0 + d1) / 2 + dd;
    const double c = i % 10 == 0 ? reach + unit(random) : reach + unit(random) * 4000;
    const Point c0{unit(random) * 2000 - 1000, unit(random) * 2000 - 1000};
    const Point c1{c0.x + c * std::cos(angle), c0.y + c * std::sin(angle)};
    cases.push_back({d0, d1, dd, c0, c1, i % 2});
  }
  return cases;
}

BeltDriveXY probeDrive(const ProbeCase& c) {
  BeltDriveXY drive{.pulleys = {makePulley(c.d0, c.c0), makePulley(c.d1, c.c1)}};
  drive.belt.adjustableIndex = c.adjustable;
  return drive;
}

TEST(AdjustableSearchClosedForm, StaysFarWithinItsBoundOfValidation) {
  int answered = 0;
  int apart = 0;
  for (const ProbeCase& c : probeCases()) {
    const BeltDriveXY drive = probeDrive(c);
    const Point at = c.adjustable == 0 ? c.c0 : c.c1;
    const AdjustableProbe exact =
        AdjustableSearch::validatedProbe(drive, c.adjustable, c.differential, at);
    const std::optional<double> closed =
        AdjustableSearch::closedFormLength(drive, c.adjustable, c.differential, at);
    if (!exact.apart) continue;
    ++apart;
    if (!closed) continue;
    ++answered;
    SCOPED_TRACE(::testing::Message() << c.d0 << " " << c.d1 << " " << c.differential << " "
                                      << hex(c.c0) << " " << hex(c.c1));
    EXPECT_FALSE(exact.collision);
    EXPECT_NEAR(*closed, exact.length, AdjustableSearch::kClosedFormBound * 1e-3);
  }
  // The closed form answers for nearly every drive that stands apart.
  EXPECT_GT(answered, apart * 9 / 10);
  EXPECT_GT(apart, 3000);
}

TEST(AdjustableSearchClosedForm, AnswersAsValidationForEveryTarget) {
  // Targets on and around validation's length, on both sides of the 0.01 mm band and of the
  // margin past it: near ones get validation's length to the bit, the others a length on the
  // same side of the target, inside or outside the band as validation's.
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  int closedAnswers = 0;
  const std::vector<ProbeCase> cases = probeCases();
  for (std::size_t i = 0; i < cases.size(); i += 7) {
    const ProbeCase& c = cases[i];
    if (c.differential != 0) continue;  // the synchronous catalogue has no differential
    BeltDriveXY drive = probeDrive(c);
    const Point at = c.adjustable == 0 ? c.c0 : c.c1;
    const AdjustableProbe exact = AdjustableSearch::validatedProbe(drive, c.adjustable, 0, at);
    if (!exact.apart) continue;
    for (const double offset : {0.0, 0.004, -0.0099, 0.0101, -0.0109, 0.0111, -0.02, 3.0}) {
      const double target = exact.length + offset;
      AdjustableSearch search(type, data);
      ASSERT_TRUE(search.serves(drive));
      // First asked far away, so that a closed-form length is remembered, then for the target.
      const AdjustableProbe first = search.probe(drive, at, exact.length + 50);
      const AdjustableProbe got = search.probe(drive, at, target);
      closedAnswers += first.exact ? 0 : 1;
      SCOPED_TRACE(::testing::Message() << "case " << i << " offset " << offset);
      EXPECT_EQ(got.apart, exact.apart);
      EXPECT_EQ(got.collision, exact.collision);
      EXPECT_EQ(got.ownCollision, exact.ownCollision);
      const double gotGap = target - got.length;
      const double exactGap = target - exact.length;
      if (std::abs(exactGap) < 0.01 + AdjustableSearch::kClosedFormBound / 2) {
        EXPECT_EQ(hex(got.length), hex(exact.length));
      }
      EXPECT_EQ(gotGap <= 0, exactGap <= 0);
      EXPECT_EQ(gotGap == 0, exactGap == 0);
      EXPECT_EQ(std::abs(gotGap) < 0.01, std::abs(exactGap) < 0.01);
    }
  }
  EXPECT_GT(closedAnswers, 100);
}

TEST(AdjustableSearchProbe, GivesValidationsFlagsAndLength) {
  // The probe's own arithmetic against validation of the drive: at distances from well inside the
  // other pulley through touching to well apart, the collision flags must be validation's, and
  // so must the length, to the bit.
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  int touchingCount = 0;
  int apartCount = 0;
  const std::vector<ProbeCase> cases = probeCases();
  for (std::size_t i = 0; i < cases.size(); i += 5) {
    const ProbeCase& c = cases[i];
    if (c.differential != 0) continue;
    const Point fixed = c.adjustable == 0 ? c.c1 : c.c0;
    const Point from = c.adjustable == 0 ? c.c0 : c.c1;
    const double reach = (c.d0 + c.d1) / 2;
    const double distance = std::hypot(from.x - fixed.x, from.y - fixed.y);
    for (const double share : {0.5, 1 - 1e-12, 1.0, 1 + 1e-12, 1.0001, 2.0}) {
      const double k = reach * share / distance;
      const Point at{fixed.x + (from.x - fixed.x) * k, fixed.y + (from.y - fixed.y) * k};
      BeltDriveXY drive = probeDrive(c);
      drive.pulleys[static_cast<std::size_t>(c.adjustable)].origin = std::make_shared<Point>(at);
      drive.belt.validate(drive, type, data);
      const AdjustableProbe got = AdjustableSearch::validatedProbe(drive, c.adjustable, 0, at);
      SCOPED_TRACE(::testing::Message() << "case " << i << " share " << share);
      const bool anyTouches = drive.pulleys[0].isCollision || drive.pulleys[1].isCollision;
      ASSERT_EQ(got.ownCollision,
                drive.pulleys[static_cast<std::size_t>(c.adjustable)].isCollision);
      ASSERT_EQ(got.apart, !anyTouches);
      if (!got.apart) {
        ++touchingCount;
        continue;
      }
      ++apartCount;
      ASSERT_EQ(got.collision, drive.belt.isCollision);
      ASSERT_EQ(hex(got.length), hex(drive.belt.length));
    }
  }
  EXPECT_GT(touchingCount, 100);
  EXPECT_GT(apartCount, 100);
}

TEST(AdjustableSearchHalving, ChoosesAsValidationForEveryTarget) {
  // A halving probe settles a probe far from its target by the centre distance alone. Over drives
  // of every shape (the table above, and some beyond the coordinates the closed form takes) and
  // targets from far short to far over, just past the distances it settles on either side, its
  // side of the target, the 0.01 mm band and the flags must be validation's. One search runs
  // over all drives of a differential, so each target also starts from the last one's solve.
  const SyncBeltData sync;
  VBeltData wide;
  wide.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
      {.section = "B", .datumDiameterDifferential = "10", .effectiveDiameterDifferential = {}}};
  VBeltData narrow;
  narrow.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
      {.section = "B", .datumDiameterDifferential = "-2.5", .effectiveDiameterDifferential = {}}};
  AdjustableSearch searches[] = {{BeltDriveType::stNaTalvyn8M, sync},
                                 {BeltDriveType::stNaClassicalB, wide},
                                 {BeltDriveType::stNaClassicalB, narrow}};
  auto searchFor = [&](double differential) -> AdjustableSearch& {
    return differential == 0 ? searches[0] : (differential == 10 ? searches[1] : searches[2]);
  };
  // The same probes through a search's Halving, one per target, on searches of their own: each
  // must give halvingProbe's answer to the bit.
  AdjustableSearch halvingSearches[] = {{BeltDriveType::stNaTalvyn8M, sync},
                                        {BeltDriveType::stNaClassicalB, wide},
                                        {BeltDriveType::stNaClassicalB, narrow}};
  auto halvingSearchFor = [&](double differential) -> AdjustableSearch& {
    return differential == 0 ? halvingSearches[0]
                             : (differential == 10 ? halvingSearches[1] : halvingSearches[2]);
  };
  auto bits = [](const AdjustableProbe& p) {
    return std::make_tuple(hex(p.length), p.ownCollision, p.collision, p.apart, p.exact);
  };
  std::vector<ProbeCase> cases = probeCases();
  cases.push_back({100, 100, 0, {2e7, 0}, {2e7 + 500, 0}, 1});        // beyond the closed form
  cases.push_back({100, 100, 0, {9.99e6, 0}, {9.99e6 + 500, 0}, 1});  // just within it
  cases.push_back({3e4, 40, 10, {0, 0}, {16000, 9000}, 0});           // a huge pulley
  const double offsets[] = {-900,   -30,     -1,      -0.05, -0.031, -0.026, -0.021, -0.02, -0.012,
                            -0.011, -0.0101, -0.0099, 0,     0.0099, 0.0101, 0.011,  0.012, 0.02,
                            0.021,  0.026,   0.031,   0.05,  1,      30,     900};
  int settled = 0;
  int asked = 0;
  for (std::size_t i = 0; i < cases.size(); i += 3) {
    const ProbeCase& c = cases[i];
    const BeltDriveXY drive = probeDrive(c);
    AdjustableSearch& search = searchFor(c.differential);
    ASSERT_TRUE(search.serves(drive));
    AdjustableSearch& halvingSearch = halvingSearchFor(c.differential);
    ASSERT_TRUE(halvingSearch.serves(drive));
    const Point at = c.adjustable == 0 ? c.c0 : c.c1;
    const AdjustableProbe exact =
        AdjustableSearch::validatedProbe(drive, c.adjustable, c.differential, at);
    for (const double offset : offsets) {
      const double target = (exact.apart ? exact.length : 1000) + offset;
      const AdjustableProbe got = search.halvingProbe(drive, at, target);
      ++asked;
      SCOPED_TRACE(::testing::Message() << "case " << i << " offset " << offset);
      AdjustableSearch::Halving halving(halvingSearch, drive, target);
      ASSERT_EQ(bits(halving(at)), bits(got));
      // Asked again, as a search may ask near its target: the same answer.
      ASSERT_EQ(bits(halving(at)), bits(got));
      ASSERT_EQ(got.apart, exact.apart);
      ASSERT_EQ(got.collision, exact.collision);
      ASSERT_EQ(got.ownCollision, exact.ownCollision);
      const double gotGap = target - got.length;
      const double exactGap = target - exact.length;
      ASSERT_EQ(gotGap <= 0, exactGap <= 0);
      ASSERT_EQ(gotGap == 0, exactGap == 0);
      ASSERT_EQ(std::abs(gotGap) < 0.01, std::abs(exactGap) < 0.01);
      if (!got.exact && std::abs(std::abs(gotGap) - 0.02) < 1e-9) ++settled;
    }
  }
  // Most far targets are settled without a length.
  EXPECT_GT(settled, asked / 3);
}

TEST(AdjustableSearchHalving, SettlesAStepByItsDistanceOnlyWellPastTheBand) {
  // A step settled by its centre distance takes a stand-in without validation's length. The
  // closed form lies within kClosedFormBound of validation's length, so a stand-in is safe only
  // for a step more than the band plus that bound from its target: nearer ones must be worked out,
  // and those a little farther must be settled, on both sides, short and long targets alike.
  const SyncBeltData sync;
  VBeltData wide;
  wide.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
      {.section = "B", .datumDiameterDifferential = "10", .effectiveDiameterDifferential = {}}};
  const std::vector<ProbeCase> cases = {
      {200, 120, 0, {0, 0}, {800, 0}, 1},      // level
      {125, 125, 10, {0, 0}, {0, 650}, 1},     // vertical, equal diameters
      {90, 250, 0, {0, 0}, {-610, 75}, 0},     // the driver moves
      {56, 900, 10, {0, 0}, {1150, -260}, 1},  // large ratio
      {400, 63, 10, {0, 0}, {331, 420.5}, 0},  // close, the driver large
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ProbeCase& c = cases[i];
    const BeltDriveXY drive = probeDrive(c);
    const Point at = c.adjustable == 0 ? c.c0 : c.c1;
    const AdjustableProbe exact =
        AdjustableSearch::validatedProbe(drive, c.adjustable, c.differential, at);
    ASSERT_TRUE(exact.apart);
    // The target first some way off, so that each one below starts from another one's solve,
    // which may leave its own solve a few hundredths of a millimetre out.
    for (const auto& [offset, jump] : {std::pair{0.0105, 0.4},
                                       {-0.0105, 30.0},
                                       {0.011, -25.0},
                                       {-0.011, 45.0},
                                       {0.015, 30.0},
                                       {-0.015, -25.0},
                                       {0.015, 45.0},
                                       {-0.015, 0.4},
                                       {0.03, 30.0},
                                       {-0.03, 45.0},
                                       {0.0105, 30.0},
                                       {-0.011, -25.0}}) {
      SCOPED_TRACE(::testing::Message()
                   << "case " << i << " offset " << offset << " jump " << jump);
      AdjustableSearch search(
          c.differential == 0 ? BeltDriveType::stNaTalvyn8M : BeltDriveType::stNaClassicalB,
          c.differential == 0 ? static_cast<const BaseBeltData&>(sync) : wide);
      ASSERT_TRUE(search.serves(drive));
      const double target = exact.length - offset;  // the belt lies `offset` over the target
      search.halvingProbe(drive, at, target + jump);
      const AdjustableProbe got = search.halvingProbe(drive, at, target);
      const bool standIn = !got.exact && std::abs(std::abs(target - got.length) - 0.02) < 1e-9;
      EXPECT_EQ(standIn, std::abs(offset) > 0.012);
      EXPECT_EQ(target - got.length <= 0, offset >= 0);
    }
  }
}

TEST(AdjustableSearchHalving, WorksOutValidationsLengthAtOnceOnlyWhereProbeWould) {
  // A step whose closed form surely lies within the band plus kClosedFormBound of its target
  // takes validation's length without the closed form: what it gives and what the search then
  // remembers at the position must be probe()'s, on both sides of the target and just past the
  // distance at which probe() keeps the closed form.
  const SyncBeltData sync;
  VBeltData wide;
  wide.datumDiameterDifferentials = std::vector<DatumDiameterDifferential>{
      {.section = "B", .datumDiameterDifferential = "10", .effectiveDiameterDifferential = {}}};
  const std::vector<ProbeCase> cases = {
      {200, 120, 0, {0, 0}, {800, 0}, 1},     {125, 125, 10, {0, 0}, {0, 650}, 1},
      {90, 250, 0, {0, 0}, {-610, 75}, 0},    {56, 900, 10, {0, 0}, {1150, -260}, 1},
      {400, 63, 10, {0, 0}, {331, 420.5}, 0},
  };
  auto bits = [](const AdjustableProbe& p) {
    return std::make_tuple(hex(p.length), p.ownCollision, p.collision, p.apart, p.exact);
  };
  int worked = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ProbeCase& c = cases[i];
    const BeltDriveXY drive = probeDrive(c);
    const Point at = c.adjustable == 0 ? c.c0 : c.c1;
    const AdjustableProbe exact =
        AdjustableSearch::validatedProbe(drive, c.adjustable, c.differential, at);
    ASSERT_TRUE(exact.apart);
    const BeltDriveType& type =
        c.differential == 0 ? BeltDriveType::stNaTalvyn8M : BeltDriveType::stNaClassicalB;
    const BaseBeltData& data = c.differential == 0 ? static_cast<const BaseBeltData&>(sync) : wide;
    for (const double offset : {0.0, 0.0099, 0.0104, 0.0108, 0.0112, 0.0116, 0.012}) {
      for (const double jump : {0.4, 30.0, -25.0, 45.0}) {
        const double sign = jump > 1 ? -1 : 1;
        const double target = exact.length - sign * offset;
        SCOPED_TRACE(::testing::Message()
                     << "case " << i << " offset " << sign * offset << " jump " << jump);
        AdjustableSearch halvingSearch(type, data);
        AdjustableSearch probeSearch(type, data);
        ASSERT_TRUE(halvingSearch.serves(drive));
        ASSERT_TRUE(probeSearch.serves(drive));
        // Each target starts from another one's solve.
        halvingSearch.halvingProbe(drive, at, target + jump);
        AdjustableSearch::Halving halving(halvingSearch, drive, target);
        const AdjustableProbe got = halving(at);
        ASSERT_EQ(bits(got), bits(probeSearch.probe(drive, at, target)));
        worked += got.exact ? 1 : 0;
        // Asked again for a target far away, both give what they remembered.
        ASSERT_EQ(bits(halvingSearch.probe(drive, at, target + 5)),
                  bits(probeSearch.probe(drive, at, target + 5)));
      }
    }
  }
  EXPECT_GT(worked, 20);
}

TEST(AdjustableSearchEnds, RoundedEndsAreRound3OfEveryEndAskedFor) {
  // Travel ends that share one coordinate, or differ only in the sign of a zero or a last bit,
  // asked for in turn either way: each must come back as round3 gives it.
  const SyncBeltData sync;
  const AdjustableSearch search(BeltDriveType::stNaTalvyn8M, sync);
  const double above = std::nextafter(12.3455, 13.0);
  const Point ends[] = {{12.3455, 40},  {12.3455, -7.0005}, {above, -7.0005}, {-7.0005, 12.3455},
                        {0.0, 12.3455}, {-0.0, 12.3455},    {0.0, -0.0},      {1e9 + 0.0005, 2}};
  int asked = 0;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(ends); ++i) {
      for (const bool forward : {true, false}) {
        const Point& at = ends[(i + (forward ? 0 : round)) % std::size(ends)];
        const Point expected = drive_geometry::round3(at);
        const Point got = search.roundedEnd(at, forward);
        SCOPED_TRACE(::testing::Message() << hex(at) << (forward ? " forward" : " backward"));
        EXPECT_EQ(hex(got), hex(expected));
        ++asked;
      }
    }
  }
  EXPECT_EQ(asked, 48);
}

TEST(AdjustableSearchClearance, AValidationUndoneLeavesNoTrace) {
  // Where the search says so, validating at a clearance position and back again leaves the drive
  // bit for bit as validating only back again; it says so neither for a touching position nor for
  // a touching return.
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  AdjustableSearch search(type, data);
  int noTrace = 0;
  int touching = 0;
  const std::vector<ProbeCase> cases = probeCases();
  for (std::size_t i = 0; i < cases.size(); i += 11) {
    const ProbeCase& c = cases[i];
    const Point back = c.adjustable == 0 ? c.c0 : c.c1;
    const Point other = c.adjustable == 0 ? c.c1 : c.c0;
    // Towards the other pulley by up to three times the distance: some end up touching it.
    const double share = static_cast<double>(i % 13) / 4;
    const Point at{back.x + (other.x - back.x) * share, back.y + (other.y - back.y) * share};
    for (const auto& [there, home] : {std::pair{at, back}, std::pair{back, at}}) {
      BeltDriveXY moved = probeDrive(c);
      BeltDriveXY stayed = probeDrive(c);
      std::shared_ptr<Point>& own = moved.pulleys[static_cast<std::size_t>(c.adjustable)].origin;
      own = std::make_shared<Point>(home);
      stayed.pulleys[static_cast<std::size_t>(c.adjustable)].origin = std::make_shared<Point>(home);
      stayed.belt.validate(stayed, type, data);
      moved.belt.validate(moved, type, data);
      const bool claimed = search.leavesNoTrace(moved, there, home);
      own = std::make_shared<Point>(there);
      moved.belt.validate(moved, type, data);
      const bool apartThere = AdjustableSearch::validatedProbe(moved, c.adjustable, 0, there).apart;
      const bool apartHome = AdjustableSearch::validatedProbe(moved, c.adjustable, 0, home).apart;
      own = std::make_shared<Point>(home);
      moved.belt.validate(moved, type, data);
      SCOPED_TRACE(::testing::Message() << "case " << i << " at " << hex(there));
      if (claimed) {
        ++noTrace;
        EXPECT_EQ(stateOf(moved), stateOf(stayed));
      }
      if (!apartThere || !apartHome) {
        ++touching;
        EXPECT_FALSE(claimed);
      }
    }
  }
  EXPECT_GT(noTrace, 100);
  EXPECT_GT(touching, 20);
}

}  // namespace
}  // namespace quorvane

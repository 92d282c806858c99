// The friction engines' minimum centre distance: 0.55 x the sum of the outside diameters, the
// limit itself allowed, checked for the pair and at both ends of the travel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "friction_engine_fixture.h"
#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"

namespace quorvane {
namespace {

using friction_testing::FixtureEngine;
using friction_testing::pointAt;

// An existing 100 on 125 mm drive (the section's 125 and 125.6 mm rows) of fixture section A
// (outside diameter differential 6.6 mm) at 1450 rpm, the driven pulley `centre` mm away and
// adjustable along +x.
struct ExistingPair {
  BeltDriveXY drive;
  std::optional<PulleyXY> drivenTemplate;
  ResultTask task;

  ExistingPair(double centre, const char* slackOff, const char* takeUp) {
    auto pulley = [](double diameter, double x, double rpm) {
      PulleyXY p = test_support::makePulley(
          {.diameter = diameter, .x = x, .serviceFactor = 1, .power = 4, .speed = rpm});
      p.minDiameter = p.maxDiameter = diameter;
      return p;
    };
    drive.pulleys.push_back(pulley(100, 0, 1450));
    drive.pulleys.push_back(pulley(125, centre, 1160));
    drive.solutionType = TSolutionType::stSpecific;
    drive.belt.upperLimit = drive.belt.lowerLimit = 400;
    drive.belt.adjustableIndex = 1;
    drivenTemplate.emplace(drive.pulleys[1].copyWith({.origin = pointAt(centre, 0)}));
    task.driver = &drive.pulleys[0];
    task.driven = &drive.pulleys[1];
    data = std::make_shared<VBeltData>(*friction_testing::fixtureCatalogue());
    for (auto& row : data->centreDistanceAllowances) {
      row.minSlackOff = slackOff;
      row.minTakeUp = takeUp;
    }
    drive.belt.validate(drive, BeltDriveType::stNaClassicalA, *data);
  }

  std::shared_ptr<VBeltData> data;
};

TEST(FrictionEngineClearance, TheLimitItselfPassesJustBelowIsRejected) {
  const double limit = 0.55 * (100 + 125 + 2 * 6.6);  // 131.01 mm
  struct Case {
    const char* name;
    double centre;
    const char* slackOff;
    bool rejected;
  };
  const Case cases[] = {
      {"at the limit, no slack-off", limit, "0", false},
      {"a hundredth below the limit", limit - 0.01, "0", true},
      {"slack-off end exactly at the limit", limit + 20, "20", false},
      {"slack-off end a hundredth below", limit + 19.99, "20", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRejectionCounters();
    ExistingPair f(c.centre, c.slackOff, "5");
    FixtureEngine<Dravik> engine;
    engine.catalogueOverride = f.data;
    engine.calculateResults(BeltDriveType::stNaClassicalA, f.drive, f.task, *f.drivenTemplate,
                            false);
    // The 125.6 mm row of the section has a limit of its own (131.34 mm) and is rejected in
    // every case; the 125 mm row decides.
    EXPECT_EQ(otherReasonsCount, c.rejected ? 2 : 1);
    EXPECT_EQ(engine.results.empty(), c.rejected);
    // A rejection at a travel end leaves the pulley where the user put it.
    EXPECT_NEAR(f.drive.pulleys[1].origin->x, c.centre, 1e-9);
  }
}

}  // namespace
}  // namespace quorvane

// Quessar's minimum centre distance: 0.55 x (both pitch diameters + 2 x the section's outside
// diameter differential). Flange diameters never enter it, whatever the pulleys' flags.
#include <gtest/gtest.h>

#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "support/test_assets.h"
#include "sync_reference_drives.h"

namespace quorvane {
namespace {

class QuessarClearance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
};

TEST_F(QuessarClearance, OutsideDiameterSumIgnoresTheFlanges) {
  // Two sample 8M sprockets of 34 teeth (pitch 86.58 mm, flange 99.4 mm); outside diameter
  // differential -1.376 mm. Limit 0.55 x 170.408 = 93.72 mm; with the flange diameters it would
  // be 0.55 x 198.8 = 109.34 mm. The stock 480 mm belt (60 teeth) puts them 104 mm apart.
  const double limit = 0.55 * (86.58 + 86.58 + 2 * -1.376);
  const double stockCentre = (480 - 3.14159265358979323846 * 86.58) / 2;
  struct Case {
    const char* name;
    double centre;
    bool flanged;
    bool rows;
  };
  const Case cases[] = {
      {"just below the limit", limit - 0.01, false, false},
      {"just below the limit, flanged", limit - 0.01, true, false},
      {"between the two limits", stockCentre, false, true},
      {"between the two limits, flanged", stockCentre, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ReferenceDrive r{.name = c.name,
                              .type = &BeltDriveType::stNaQuessar8M,
                              .driverSpeed = 1750,
                              .power = 1,
                              .drivenSpeed = 1750,
                              .centre = c.centre,
                              .maxDiameter = 0,
                              .solution = TSolutionType::stSpecific,
                              .existingDriver = 86.58,
                              .existingDriven = 86.58};
    testing::Calculation calc = testing::prepare(r);
    for (PulleyXY& p : calc.drive.pulleys) p.flanged = c.flanged;
    resetRejectionCounters();
    Quessar& engine = Quessar::instance();
    engine.calculateResults(*r.type, calc.drive, calc.task, *calc.drivenTemplate, false);
    EXPECT_EQ(!engine.results.empty(), c.rows);
    EXPECT_EQ(otherReasonsCount, c.rows ? 0 : 1);
    // The caller's flags leave the run as they came in.
    EXPECT_EQ(calc.drive.pulleys[0].flanged, c.flanged);
    EXPECT_EQ(calc.drive.pulleys[1].flanged, c.flanged);
  }
}

}  // namespace
}  // namespace quorvane

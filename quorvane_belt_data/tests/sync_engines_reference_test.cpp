/*
 * Runs a table of synchronous drives through the Talvyn, Morvath and Zentor engines and checks the
 * rows against geometry, speed and power worked out here. A drive goes from the table through
 * testing::prepare or testing::run to the engine chosen by its type code, and the rows are read
 * back from that engine's results. The engines are shared instances reset before each test, so
 * runs within one test can still affect each other. The last test compares whole rows as text with
 * a pinned list, or rewrites that list on request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/pinned_rows.h"
#include "support/test_assets.h"
#include "sync_reference_drives.h"

namespace quorvane {
namespace {

using testing::ReferenceDrive;

// The catalogues are loaded once for the suite. The engine instances keep their results and
// required service factor after a run, so SetUp renews them for each test.
class SyncEnginesReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
  void SetUp() override {
    Talvyn::resetInstance();
    Morvath::resetInstance();
    Zentor::resetInstance();
  }
};

// Zentor is the fallback, not a checked range: a type outside 138 to 143 gets it without an error.
SynchronousEngine& engineFor(const BeltDriveType& type) {
  if (BeltDriveTypeExtension::isInRange(type, 138, 141)) return Talvyn::instance();
  if (BeltDriveTypeExtension::isInRange(type, 142, 143)) return Morvath::instance();
  return Zentor::instance();
}

// Other tests and the pinned rows pick drives by index, so a new drive belongs at the end. Indices
// 0, 4 and 8 give one drive of each line.
const std::vector<ReferenceDrive>& referenceDrives() {
  static const std::vector<ReferenceDrive> drives{
      {"Talvyn 8M", &BeltDriveType::stNaTalvyn8M, 1750, 7.5, 875, 500, 200},
      {"Talvyn 5M", &BeltDriveType::stNaTalvyn5M, 2900, 1.5, 1450, 300, 120},
      {"Talvyn 14M", &BeltDriveType::stNaTalvyn14M, 1450, 37, 580, 900, 400},
      {"Talvyn 20M", &BeltDriveType::stNaTalvyn20M, 980, 60, 490, 1360, 0},
      {"Morvath 8M", &BeltDriveType::stNaMorvath8M, 1750, 11, 1000, 450, 200},
      {"Morvath 14M", &BeltDriveType::stNaMorvath14M, 1450, 45, 725, 800, 400},
      {"Zentor XL", &BeltDriveType::stNaZentorXL, 2800, 0.18, 1400, 200, 100},
      {"Zentor L", &BeltDriveType::stNaZentorL, 1750, 0.75, 875, 350, 150},
      {"Zentor H", &BeltDriveType::stNaZentorH, 1750, 4, 1150, 400, 200},
      {"Zentor XH", &BeltDriveType::stNaZentorXH, 1160, 12, 580, 1020, 0},
      {"Zentor XXH", &BeltDriveType::stNaZentorXXH, 870, 20, 435, 1200, 0},
  };
  return drives;
}

// Belt length named by the designation, mm.
double designatedLength(const SolutionData& row) {
  // The length is the part before the first space or dash. For codes 133 to 137 it counts tenths
  // of an inch, so 500 H 100 gives 500 x 2.54 = 1270 mm, while 1800-8M-30 gives 1800 mm directly.
  const std::string& text = row.beltPartNumber;
  const std::string first = text.substr(0, text.find_first_of(" -"));
  const double number = parseStrict(first);
  return BeltDriveTypeExtension::isInRange(row.beltDriveType, 133, 137) ? number * 2.54 : number;
}

// Needs c to be at least half the diameter difference; below that the root gives NaN. Swapping d1
// and d2 turns the sign of both factors in the last term, so the result stays the same. With equal
// pulleys it is 2c + pi d.
double openBeltLength(double d1, double d2, double c) {
  const double e = (d2 - d1) / 2;
  return 2 * std::sqrt(c * c - e * e) + SyncEngineMath::kPi * (d1 + d2) / 2 +
         (d2 - d1) * std::asin(e / c);
}

TEST_F(SyncEnginesReference, EveryRowIsConsistent) {
  for (const ReferenceDrive& r : referenceDrives()) {
    SCOPED_TRACE(r.name);
    const std::vector<SolutionData> rows = testing::run(engineFor(*r.type), r);
    EXPECT_FALSE(rows.empty());
    for (const SolutionData& row : rows) {
      SCOPED_TRACE(row.beltPartNumber);
      const auto [d1, d2] = *row.pitchDiameters;
      // Belt speed from the driver's pitch diameter and speed, in ft/min to one decimal.
      EXPECT_NEAR(row.beltSpeed, r.driverSpeed * d1 / 19098.6 / 0.00508, 0.051);
      // Driven speed inside the requested window.
      const double driven = r.driverSpeed * d1 / d2;
      // The window is 3 % to either side: for 875 rpm it runs from 848.75 to 901.25. The 1e-9 only
      // absorbs floating-point error at the edges.
      EXPECT_GE(driven, r.drivenSpeed * 0.97 - 1e-9);
      EXPECT_LE(driven, r.drivenSpeed * 1.03 + 1e-9);
      EXPECT_NEAR(row.driveNSpeed, driven, 0.55);
      // The named belt length is the open-belt length at the row's centre distance.
      const double tolerance =
          BeltDriveTypeExtension::isInRange(row.beltDriveType, 133, 137) ? 1.4 : 0.6;
      // Each tolerance is a little over half a unit of the designation, 0.5 mm or 1.27 mm for a
      // tenth of an inch. Rounding in the name passes, but a belt one tooth longer does not.
      EXPECT_NEAR(designatedLength(row), openBeltLength(d1, d2, row.centerDistance), tolerance);
      // Strict run: the margin against the required factor lies in the band.
      const double margin = row.power.item2 / (row.power.item1 * 1.5) - 1;
      // For a 7.5 kW drive the required rating is 11.25 kW, so the rated power may lie between
      // about 10.69 and 50.63 kW.
      EXPECT_GE(margin, -0.05 - 1e-9);
      EXPECT_LE(margin, 3.5 + 1e-9);
      EXPECT_EQ(row.beltDriveType, *r.type);
      EXPECT_FALSE(row.isFriction);
    }
  }
}

TEST_F(SyncEnginesReference, CountersOnlyGrowTogether) {
  for (const ReferenceDrive& r : referenceDrives()) {
    testing::run(engineFor(*r.type), r);
    // testing::run clears the counters first, so both sides cover a single run. A rejection
    // counted in the total without its reason, or the other way round, breaks the equality.
    EXPECT_EQ(totalRejectedCount, maxBeltSpeedCount + optimalBeltTypeCount + otherReasonsCount +
                                      minCenterDistanceCount + serviceFactorCount)
        << r.name;
    EXPECT_EQ(driveRBushingCount + driveNBushingCount + bothBushingsCount, 0);
  }
}

// The stock-length search lets the passes read the length's allowance row in place; when it
// ends, the task must hold a copy of its own and no pointer into the search's rows.
TEST_F(SyncEnginesReference, TheTaskKeepsNoPointerToAnAllowanceRowAfterARun) {
  for (const ReferenceDrive& r : referenceDrives()) {
    // Prepared here because testing::run keeps its Calculation to itself and the task has to be
    // inspected afterwards. The task points at pulleys inside c.drive, so the two must stay
    // together.
    testing::Calculation c = testing::prepare(r);
    resetRejectionCounters();
    SynchronousEngine& engine = engineFor(*r.type);
    engine.calculateResults(*r.type, c.drive, c.task, *c.drivenTemplate, true);
    EXPECT_EQ(c.task.lengthAllowance, nullptr) << r.name;
    if (!engine.results.empty()) {
      EXPECT_TRUE(c.task.centreDistanceAllowance.has_value()) << r.name;
    }
  }
}

TEST_F(SyncEnginesReference, RunsDoNotLeakTheServiceFactor) {
  // Two engines of one calculation on the same drive and task, as the session runs them.
  // One pulley pair, so that each run ends on a saved row.
  const ReferenceDrive& talvyn = referenceDrives()[0];
  testing::Calculation c = testing::prepare(talvyn);
  // 24 teeth of 8 mm give a pitch diameter of 61.12 mm and 48 teeth give 122.23 mm; the ratio of 2
  // turns 1750 rpm into the required 875.
  c.drive.pulleys[0].minDiameter = c.drive.pulleys[0].maxDiameter = 61.12;
  c.drive.pulleys[1].minDiameter = c.drive.pulleys[1].maxDiameter = 122.23;
  resetRejectionCounters();
  Talvyn::instance().calculateResults(BeltDriveType::stNaTalvyn8M, c.drive, c.task,
                                      *c.drivenTemplate, true);
  // A copy, because the third run refills the same member and a reference would compare the rows
  // with themselves.
  const std::vector<SolutionData> first = Talvyn::instance().results;
  ASSERT_FALSE(first.empty());
  // The same drive goes on to the next engine, so the run must leave the 1.5 set by prepare in
  // place.
  EXPECT_EQ(c.drive.pulleys[1].serviceFactor->y, 1.5);
  Morvath::instance().calculateResults(BeltDriveType::stNaMorvath8M, c.drive, c.task,
                                       *c.drivenTemplate, true);
  EXPECT_EQ(Morvath::instance().requiredServiceFactor, 1.5);
  Talvyn::instance().calculateResults(BeltDriveType::stNaTalvyn8M, c.drive, c.task,
                                      *c.drivenTemplate, true);
  EXPECT_EQ(Talvyn::instance().requiredServiceFactor, 1.5);
  ASSERT_EQ(Talvyn::instance().results.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    const SolutionData& again = Talvyn::instance().results[i];
    EXPECT_EQ(again.beltPartNumber, first[i].beltPartNumber);
    EXPECT_EQ(again.power, first[i].power);
    EXPECT_EQ(again.actualServiceFactor, first[i].actualServiceFactor);
    EXPECT_EQ(again.warnings.find("Under belting solution!"),
              first[i].warnings.find("Under belting solution!"));
  }
}

TEST_F(SyncEnginesReference, OptimalRowsReportTheRatingOfTheSavedWidth) {
  for (const ReferenceDrive* base :
       {&referenceDrives()[0], &referenceDrives()[4], &referenceDrives()[8]}) {
    ReferenceDrive r = *base;
    r.widthMode = TBeltType::btOptimal;
    const std::vector<SolutionData> rows = testing::run(engineFor(*r.type), r);
    ASSERT_FALSE(rows.empty()) << r.name;
    for (const SolutionData& row : rows) {
      // The theoretical width carries exactly the design power: factor 1.5 on the power.
      EXPECT_NEAR(row.power.item2 / row.power.item1, 1.5, 1e-9) << r.name;
      // The ratio above may carry floating-point error, but the reported factor must be exactly
      // 1.5. For 7.5 kW that means a width rated at 11.25 kW.
      EXPECT_EQ(row.actualServiceFactor, 1.5) << r.name;
    }
  }
}

TEST_F(SyncEnginesReference, ManualWidthIsKept) {
  struct Case {
    std::size_t drive;
    double width;
  };
  for (const Case c : {Case{0, 30}, Case{4, 21}, Case{8, 38.1}}) {
    ReferenceDrive r = referenceDrives()[c.drive];
    r.widthMode = TBeltType::btManual;
    r.manualWidth = c.width;
    const std::vector<SolutionData> rows = testing::run(engineFor(*r.type), r, false);
    ASSERT_FALSE(rows.empty()) << r.name;
    for (const SolutionData& row : rows) EXPECT_EQ(row.beltCountAndWidth.item2, c.width) << r.name;
  }
}

TEST_F(SyncEnginesReference, ExistingDriveRoundsItsLengthToWholeTeeth) {
  // Two 24-tooth 8M pulleys; the centre distance makes the belt 1003 or 1004 mm long.
  const double d = 8 * 24 / SyncEngineMath::kPi;
  struct Case {
    double beltLength;
    const char* designation;
  };
  // With equal pulleys the length is 2c + 192 mm, so the centre distances are 405.5 and 406 mm.
  // 1003 / 8 = 125.375 teeth goes down to 125, or 1000 mm; 1004 / 8 = 125.5 goes up to 126, or
  // 1008 mm.
  for (const Case c : {Case{1003, "1000-8M-"}, Case{1004, "1008-8M-"}}) {
    ReferenceDrive r{"existing", &BeltDriveType::stNaTalvyn8M,
                     1750,       2,
                     1750,       (c.beltLength - SyncEngineMath::kPi * d) / 2,
                     0};
    // stSpecific makes prepare set both diameter limits to the existing diameters, which replaces
    // the maximum of 0 given above.
    r.solution = TSolutionType::stSpecific;
    r.existingDriver = d;
    r.existingDriven = d;
    const std::vector<SolutionData> rows = testing::run(Talvyn::instance(), r, false);
    ASSERT_FALSE(rows.empty()) << c.beltLength;
    for (const SolutionData& row : rows) {
      EXPECT_EQ(row.beltPartNumber.rfind(c.designation, 0), 0u) << row.beltPartNumber;
      EXPECT_NE(row.warnings.find("Ensure Driver and Driven bearings can handle hub load!"),
                std::string::npos);
    }
  }
}

TEST_F(SyncEnginesReference, NonStandardDriverRunsOnceAtWholeTeeth) {
  ReferenceDrive r = referenceDrives()[0];
  r.maxDiameter = 0;
  testing::Calculation c = testing::prepare(r);
  c.drive.pulleys[0].isStandard = false;
  c.drive.pulleys[0].diameter = 100;  // 39.27 teeth of 8 mm: 39 teeth
  c.drive.pulleys[1].speed = 875;
  resetRejectionCounters();
  // prepare copied the driven pulley before these changes, so the template is built anew to match
  // the drive.
  c.drivenTemplate = std::make_unique<PulleyXY>(c.drive.pulleys[1].copyWith());
  Talvyn::instance().calculateResults(BeltDriveType::stNaTalvyn8M, c.drive, c.task,
                                      *c.drivenTemplate, true);
  // The engine writes the rounded size back into the caller's drive: 39 teeth give 99.31 mm in
  // place of 100.
  EXPECT_NEAR(c.drive.pulleys[0].diameter, 8 * 39 / SyncEngineMath::kPi, 1e-9);
  ASSERT_FALSE(Talvyn::instance().results.empty());
  for (const SolutionData& row : Talvyn::instance().results) {
    // The row's driver diameter holds the tooth count here, not millimetres.
    EXPECT_EQ(row.driveRDiameter, 39);
    EXPECT_EQ(row.bushing.rfind("N/A/", 0), 0u);
    EXPECT_NE(row.warnings.find("Taper-lock bush fit not available!"), std::string::npos);
  }
}

// Joins the fields with bars in the fixed order that the pinned texts share, so adding, moving or
// reformatting a field means repinning. A missing optional value becomes a dash.
std::string rowText(const SolutionData& s) {
  std::ostringstream out;
  auto d = [](double v) { return formatDouble(v); };
  out << s.beltTypeName << "|" << s.beltPartNumber << "|" << d(s.driveRDiameter) << "|"
      << d(s.driveNDiameter) << "|" << d(s.driveNSpeed) << "|" << d(s.beltSpeed) << "|"
      << d(s.overallLength) << "|" << d(s.annualEnergy) << "|" << d(s.noiseLevel) << "|"
      << d(s.actualServiceFactor) << "|" << d(s.overallWidth) << "|" << s.bushing << "|"
      << d(s.driveCost) << "|" << d(s.centerDistance) << "|" << s.isReducedLife << "|"
      << s.beltDriveType.code << "|" << s.power.toString() << "|" << d(s.requiredServiceFactor)
      << "|" << d(s.energyCost) << "|" << s.operatingHubLoad.toString() << "|"
      << s.installationHubLoad.toString() << "|" << s.installationTension.toString() << "|"
      << s.tensionForce.toString() << "|" << d(s.tensionDeflection) << "|" << d(s.spanLength) << "|"
      << d(s.driveRSpeed) << "|" << s.tensionFrequency.toString() << "|"
      << s.flangeDiameters.toString() << "|" << s.pulleyWidths.toString() << "|"
      << s.beltCountAndWidth.toString() << "|" << s.pulleyWeights.toString() << "|"
      << s.shaftSizes.toString() << "|" << s.centerDistanceAllowances.toString() << "|"
      << (s.pitchDiameters ? s.pitchDiameters->toString() : "-") << "|"
      << (s.pulleyPartNames ? s.pulleyPartNames->toString() : "-") << "|" << s.isFriction << "|"
      << s.flangedPulleys.toString() << "|" << s.warnings << "|" << s.sapNumbers.toString();
  return out.str();
}

// Complete rows of a few reference runs, as a regression net: (drive, row count, first row,
// last row).
struct Pinned {
  std::size_t drive;
  std::size_t rows;
  std::string first;
  std::string last;
};

// The included text is a list of initialisers in the member order of Pinned, the same shape that
// PinnedRows writes.
const std::vector<Pinned>& pinnedRuns() {
  static const std::vector<Pinned> runs{
#include "sync_engines_pinned_rows.inc"
  };
  return runs;
}

TEST_F(SyncEnginesReference, PinnedRows) {
  std::string repinned;
  for (const Pinned& p : pinnedRuns()) {
    const ReferenceDrive& r = referenceDrives()[p.drive];
    const std::vector<SolutionData> rows = testing::run(engineFor(*r.type), r);
    const std::string first = rows.empty() ? "" : rowText(rows.front());
    const std::string last = rows.empty() ? "" : rowText(rows.back());
    // Repinning visits only the drives already in the list, so a new drive needs an entry there
    // before its rows can be recorded.
    if (test_support::repinRequested()) {
      repinned += "{" + std::to_string(p.drive) + ", " + std::to_string(rows.size()) + ",\n " +
                  test_support::cppLiteral(first) + ",\n " + test_support::cppLiteral(last) +
                  "},\n";
      continue;
    }
    ASSERT_EQ(rows.size(), p.rows) << r.name;
    EXPECT_EQ(first, p.first) << r.name;
    EXPECT_EQ(last, p.last) << r.name;
  }
  // Written after the loop so that the file holds all the runs. The list is compiled in, so new
  // values count only after a rebuild.
  if (test_support::repinRequested()) {
    test_support::writePinnedFile("sync_engines_pinned_rows.inc", repinned);
    GTEST_SKIP() << "rewrote sync_engines_pinned_rows.inc";
  }
}

}  // namespace
}  // namespace quorvane

// Reference drives of the Brenzo, Lumeth and Quessar engines over the sample catalogues: every
// row consistent with its drive, pinned rows, and the search's per-line differences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/pinned_rows.h"
#include "support/test_assets.h"
#include "sync_reference_drives.h"

namespace quorvane {
namespace {

using testing::ReferenceDrive;

class SecondShapeReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
  static void TearDownTestSuite() { BeltDataProvider::instance().resetForTests(); }
  void SetUp() override {
    Brenzo::resetInstance();
    Lumeth::resetInstance();
    Quessar::resetInstance();
    resetRejectionCounters();
  }
};

SynchronousEngine& secondShapeEngineFor(const BeltDriveType& type) {
  if (BeltDriveTypeExtension::isInRange(type, 146, 147)) return Brenzo::instance();
  if (BeltDriveTypeExtension::isInRange(type, 155, 156)) return Lumeth::instance();
  return Quessar::instance();
}

const std::vector<ReferenceDrive>& shapeReferenceDrives() {
  static const std::vector<ReferenceDrive> drives{
      {"Brenzo 8XVP", &BeltDriveType::stNaBrenzo8XVP, 1750, 11, 875, 500, 200},
      {"Brenzo 14XVP", &BeltDriveType::stNaBrenzo14XVP, 1450, 45, 725, 800, 400},
      {"Lumeth C8M", &BeltDriveType::stNaLumethC8M, 1750, 11, 1000, 450, 200},
      {"Lumeth C14M", &BeltDriveType::stNaLumethC14M, 1450, 55, 580, 900, 400},
      {"Quessar 8M", &BeltDriveType::stNaQuessar8M, 1750, 7.5, 875, 500, 200},
      {"Quessar 14M", &BeltDriveType::stNaQuessar14M, 1450, 37, 725, 800, 400},
  };
  return drives;
}

// Belt length named by the designation ("8XVP 1200 21" or "S-1200"), mm.
double shapeDesignatedLength(const SolutionData& row) {
  const std::string& text = row.beltPartNumber;
  if (BeltDriveTypeExtension::isInRange(row.beltDriveType, 144, 145)) {
    return parseStrict(text.substr(text.find('-') + 1));
  }
  const std::size_t from = text.find(' ') + 1;
  return parseStrict(text.substr(from, text.find(' ', from) - from));
}

double shapeOpenBeltLength(double d1, double d2, double c) {
  const double e = (d2 - d1) / 2;
  return 2 * std::sqrt(c * c - e * e) + SyncEngineMath::kPi * (d1 + d2) / 2 +
         (d2 - d1) * std::asin(e / c);
}

TEST_F(SecondShapeReference, EveryRowIsConsistent) {
  for (const ReferenceDrive& r : shapeReferenceDrives()) {
    SCOPED_TRACE(r.name);
    const std::vector<SolutionData> rows = testing::run(secondShapeEngineFor(*r.type), r);
    EXPECT_FALSE(rows.empty());
    for (const SolutionData& row : rows) {
      SCOPED_TRACE(row.beltPartNumber);
      const auto [d1, d2] = *row.pitchDiameters;
      EXPECT_NEAR(row.beltSpeed, r.driverSpeed * d1 / 19098.6 / 0.00508, 0.051);
      const double driven = r.driverSpeed * d1 / d2;
      EXPECT_GE(driven, r.drivenSpeed * 0.97 - 1e-9);
      EXPECT_LE(driven, r.drivenSpeed * 1.03 + 1e-9);
      EXPECT_NEAR(row.driveNSpeed, driven, 0.55);
      EXPECT_NEAR(shapeDesignatedLength(row), shapeOpenBeltLength(d1, d2, row.centerDistance), 0.6);
      const double margin = row.power.item2 / (row.power.item1 * 1.5) - 1;
      EXPECT_GE(margin, -0.05 - 1e-9);
      EXPECT_LE(margin, 3.5 + 1e-9);
      EXPECT_EQ(row.beltDriveType, *r.type);
    }
  }
}

// First row of every reference drive, in the order of referenceDrives().
struct FirstRowPin {
  std::string designation;
  double driverTeeth, drivenTeeth, centre;
  std::string bushing;
  double driverFlange, drivenFlange;
  std::string beltSap;
};

TEST_F(SecondShapeReference, PinnedFirstRows) {
  // Quessar writes no flange diameter: its pulleys keep theirs (0).
  const std::vector<FirstRowPin> pins{
#include "second_shape_pinned_rows.inc"
  };
  std::string repinned;
  for (std::size_t i = 0; i < shapeReferenceDrives().size(); ++i) {
    const ReferenceDrive& r = shapeReferenceDrives()[i];
    const std::vector<SolutionData> rows = testing::run(secondShapeEngineFor(*r.type), r);
    ASSERT_FALSE(rows.empty()) << r.name;
    const SolutionData& row = rows[0];
    if (test_support::repinRequested()) {
      auto d = [](double v) { return formatDouble(v); };
      repinned += "{" + test_support::cppLiteral(row.beltPartNumber) + ", " +
                  d(row.driveRDiameter) + ", " + d(row.driveNDiameter) + ", " +
                  d(row.centerDistance) + ", " + test_support::cppLiteral(row.bushing) + ", " +
                  d(row.flangeDiameters.item1) + ", " + d(row.flangeDiameters.item2) + ", " +
                  test_support::cppLiteral(row.sapNumbers.item3) + "},\n";
      continue;
    }
    ASSERT_LT(i, pins.size()) << r.name;
    const FirstRowPin& pin = pins[i];
    EXPECT_EQ(row.beltPartNumber, pin.designation) << r.name;
    EXPECT_EQ(row.driveRDiameter, pin.driverTeeth) << r.name;
    EXPECT_EQ(row.driveNDiameter, pin.drivenTeeth) << r.name;
    EXPECT_DOUBLE_EQ(row.centerDistance, pin.centre) << r.name;
    EXPECT_EQ(row.bushing, pin.bushing) << r.name;
    EXPECT_EQ(row.flangeDiameters, (Tuple2<double, double>{pin.driverFlange, pin.drivenFlange}))
        << r.name;
    EXPECT_EQ(row.sapNumbers.item3, pin.beltSap) << r.name;
  }
  if (test_support::repinRequested()) {
    test_support::writePinnedFile("second_shape_pinned_rows.inc", repinned);
    GTEST_SKIP() << "rewrote second_shape_pinned_rows.inc";
  }
}

// G-factor of each bush of the sample catalogues (kW per rpm).
double gFactorOf(const std::string& fit) {
  const std::vector<std::pair<std::string, double>> table{
      {"1008", 0.0085}, {"1108", 0.0092}, {"1210", 0.0245}, {"1610", 0.0314},
      {"2012", 0.053},  {"2517", 0.094},  {"3020", 0.17},   {"3535", 0.3}};
  for (const auto& [name, g] : table) {
    if (name == fit) return g;
  }
  return 999;
}

TEST_F(SecondShapeReference, HeavyDrivesFailTheBushingCheckInStrictRunsOnly) {
  // 40 kW at 730 rpm with service factor 1 on 14XVP: the belts carry it, some bushes do not.
  ReferenceDrive heavy{"heavy", &BeltDriveType::stNaBrenzo14XVP, 730, 40, 365, 900, 0};
  auto runHeavy = [&](bool strict) {
    testing::Calculation c = testing::prepare(heavy);
    c.drive.pulleys[1].serviceFactor->y = 1.0;
    resetRejectionCounters();
    Brenzo::instance().calculateResults(*heavy.type, c.drive, c.task, *c.drivenTemplate, strict);
    return Brenzo::instance().results;
  };
  const std::vector<SolutionData> strictRows = runHeavy(true);
  EXPECT_GT(driveRBushingCount + driveNBushingCount, 0);
  EXPECT_EQ(totalRejectedCount, maxBeltSpeedCount + optimalBeltTypeCount + otherReasonsCount +
                                    minCenterDistanceCount + serviceFactorCount +
                                    driveRBushingCount + driveNBushingCount);
  for (const SolutionData& row : strictRows) {
    const std::string driverFit = row.bushing.substr(0, row.bushing.find('/'));
    const std::string drivenFit = row.bushing.substr(row.bushing.find('/') + 1);
    EXPECT_GE(gFactorOf(driverFit) * row.driveRSpeed, 40) << row.bushing;
    EXPECT_GE(gFactorOf(drivenFit) * 365 * 1.03, 40) << row.bushing;
  }
  const std::vector<SolutionData> looseRows = runHeavy(false);
  EXPECT_EQ(driveRBushingCount + driveNBushingCount + bothBushingsCount, 0);
  EXPECT_GT(looseRows.size(), strictRows.size());

  // An ordinary drive passes every bushing.
  for (const ReferenceDrive& r : shapeReferenceDrives()) {
    testing::run(secondShapeEngineFor(*r.type), r);
    EXPECT_EQ(driveRBushingCount + driveNBushingCount, 0) << r.name;
  }
}

TEST_F(SecondShapeReference, EachRunStartsFromTheCalculationsServiceFactor) {
  // One calculation hands the same drive and task to every engine in turn.
  const ReferenceDrive& quessar = shapeReferenceDrives()[4];
  testing::Calculation c = testing::prepare(quessar);
  const BeltDriveType* order[] = {&BeltDriveType::stNaQuessar8M, &BeltDriveType::stNaBrenzo8XVP,
                                  &BeltDriveType::stNaLumethC8M, &BeltDriveType::stNaQuessar8M};
  resetRejectionCounters();
  std::vector<std::size_t> counts;
  for (const BeltDriveType* type : order) {
    SynchronousEngine& engine = secondShapeEngineFor(*type);
    engine.calculateResults(*type, c.drive, c.task, *c.drivenTemplate, true);
    EXPECT_EQ(engine.requiredServiceFactor, 1.5) << type->shortName;
    EXPECT_EQ(c.drive.pulleys[1].serviceFactor->y, 1.5) << type->shortName;
    for (const SolutionData& row : engine.results) {
      EXPECT_GE(row.power.item2 / (row.power.item1 * 1.5) - 1, -0.05 - 1e-9);
    }
    counts.push_back(engine.results.size());
  }
  EXPECT_GT(counts[0], 0u);
  EXPECT_EQ(counts[3], counts[0]);  // the second Quessar run repeats the first
}

TEST_F(SecondShapeReference, ExistingDrivePulleyMustMatchACatalogueRow) {
  // The required driven speed is that of the rows the lookups would fall back to (row 0 when
  // nothing matches), so only the match itself decides.
  struct Case {
    const BeltDriveType* type;
    double driver, driven;            // pitch diameters of the existing drive
    double speedDriver, speedDriven;  // diameters that set the required driven speed
    bool rows;
  };
  const Case cases[] = {
      {&BeltDriveType::stNaBrenzo8XVP, 76.39, 162.97, 76.39, 162.97, true},   // 30 and 64 teeth
      {&BeltDriveType::stNaBrenzo8XVP, 76.8, 162.2, 76.39, 162.97, true},     // within 1 mm
      {&BeltDriveType::stNaBrenzo8XVP, 58, 162.97, 56.02, 162.97, false},     // 2 mm from row 0
      {&BeltDriveType::stNaBrenzo8XVP, 57.02, 162.97, 56.02, 162.97, false},  // exactly 1 mm
      {&BeltDriveType::stNaBrenzo8XVP, 76.39, 150, 76.39, 56.02, false},
      {&BeltDriveType::stNaQuessar8M, 76.39, 162.97, 76.39, 162.97, true},
  };
  for (const Case& c : cases) {
    // A centre distance of about 610.5 mm makes the 30/64 teeth belt the stock 1600 mm.
    ReferenceDrive r{"existing", c.type, 1450, 5, 1450 * c.speedDriver / c.speedDriven, 610.5, 0};
    r.solution = TSolutionType::stSpecific;
    r.existingDriver = c.driver;
    r.existingDriven = c.driven;
    testing::Calculation calc = testing::prepare(r);
    for (PulleyXY& p : calc.drive.pulleys) p.minDiameter = p.maxDiameter = p.diameter;
    resetRejectionCounters();
    SynchronousEngine& engine = secondShapeEngineFor(*c.type);
    engine.calculateResults(*c.type, calc.drive, calc.task, *calc.drivenTemplate, false);
    EXPECT_EQ(!engine.results.empty(), c.rows)
        << c.type->shortName << " " << c.driver << "/" << c.driven;
    for (const SolutionData& row : engine.results) {
      EXPECT_NEAR(row.pitchDiameters->item1, c.driver, 1) << row.beltPartNumber;
      EXPECT_NEAR(row.pitchDiameters->item2, c.driven, 1) << row.beltPartNumber;
    }
  }
}

// Inside a session's run the process-wide counters stand still: a pair the band has already
// rejected must not be counted once more under other reasons. An existing C8M drive of 36/72
// teeth, strict, with a required factor its one belt cannot reach.
TEST_F(SecondShapeReference, AnExistingDriveRejectedForItsBandIsCountedOnceInARun) {
  for (const char* width : {"Standard", "12"}) {
    ReferenceDrive r{"band", &BeltDriveType::stNaLumethC8M, 1750, 0.5, 875, 550, 0};
    r.solution = TSolutionType::stSpecific;
    r.existingDriver = 91.67;
    r.existingDriven = 183.35;
    if (std::string(width) != "Standard") {
      r.widthMode = TBeltType::btManual;
      r.manualWidth = 12;
    }
    testing::Calculation c = testing::prepare(r);
    c.drive.pulleys[1].serviceFactor->y = 4.0;
    RejectionCounts counts;
    {
      RejectionCountScope run(counts);
      Lumeth::instance().calculateResults(*r.type, c.drive, c.task, *c.drivenTemplate, true);
    }
    EXPECT_TRUE(Lumeth::instance().results.empty()) << width;
    EXPECT_EQ(counts.serviceFactor, 1) << width;
    EXPECT_EQ(counts.otherReasons, 0) << width;
    EXPECT_EQ(counts.totalRejected, 1) << width;
    EXPECT_EQ(totalRejectedCount, 0) << width;  // published by the session, not by the engine
  }
}

TEST_F(SecondShapeReference, QuessarLeavesFlangesAloneAndHasNoChart) {
  // A faster shaft at 7000 rpm lies above both 8 mm selection charts.
  ReferenceDrive light{"fast", &BeltDriveType::stNaQuessar8M, 7000, 8, 3500, 400, 120};
  testing::Calculation c = testing::prepare(light);
  c.drive.pulleys[0].flangeDiameter = 11;
  c.drive.pulleys[1].flanged = false;
  resetRejectionCounters();
  Quessar::instance().calculateResults(*light.type, c.drive, c.task, *c.drivenTemplate, true);
  EXPECT_FALSE(Quessar::instance().results.empty());
  EXPECT_EQ(optimalBeltTypeCount, 0);
  EXPECT_TRUE(c.drive.pulleys[0].flanged);
  EXPECT_FALSE(c.drive.pulleys[1].flanged);
  EXPECT_EQ(c.drive.pulleys[0].flangeDiameter, 11);
  EXPECT_EQ(Quessar::instance().flangedAtStart, (Tuple2<bool, bool>{true, false}));
  for (const SolutionData& row : Quessar::instance().results) {
    EXPECT_EQ(row.flangedPulleys, (Tuple2<bool, bool>{true, false}));
    EXPECT_EQ(row.flangeDiameters.item1, 11);
    EXPECT_EQ(row.warnings.find("Check if pulley has a flange."), std::string::npos);
  }

  ReferenceDrive brenzo = light;
  brenzo.type = &BeltDriveType::stNaBrenzo8XVP;
  testing::run(Brenzo::instance(), brenzo);
  EXPECT_TRUE(Brenzo::instance().results.empty());
  EXPECT_GT(optimalBeltTypeCount, 0);
}

TEST_F(SecondShapeReference, NonStandardPulleyHasNoFlangeDiameter) {
  ReferenceDrive r = shapeReferenceDrives()[0];
  testing::Calculation c = testing::prepare(r);
  c.drive.pulleys[0].isStandard = false;
  c.drive.pulleys[0].diameter = 82;  // 32.2 teeth of 8 mm: 32 teeth
  c.drive.pulleys[0].flangeDiameter = 90;
  resetRejectionCounters();
  Brenzo::instance().calculateResults(*r.type, c.drive, c.task, *c.drivenTemplate, true);
  ASSERT_FALSE(Brenzo::instance().results.empty());
  for (const SolutionData& row : Brenzo::instance().results) {
    EXPECT_EQ(row.driveRDiameter, 32);
    EXPECT_TRUE(std::isnan(row.flangeDiameters.item1));
    EXPECT_FALSE(std::isnan(row.flangeDiameters.item2));
    EXPECT_EQ(row.bushing.rfind("N/A/", 0), 0u);
  }
}

TEST_F(SecondShapeReference, QuessarClearanceFromPitchDiametersNotFlanges) {
  // Two 80-tooth pulleys (203.72 mm, flange 216.5 mm) 230 mm apart: 0.55 x the flange sum is
  // 238.2 mm, 0.55 x the pitch sum with the -1.376 mm differential 222.6 mm.
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    bool rows;
  };
  const Case cases[] = {{&Brenzo::instance(), &BeltDriveType::stNaBrenzo8XVP, false},
                        {&Quessar::instance(), &BeltDriveType::stNaQuessar8M, true}};
  for (const Case& c : cases) {
    ReferenceDrive r{"close", c.type, 1000, 4, 1000, 230, 0};
    testing::Calculation calc = testing::prepare(r);
    for (PulleyXY& p : calc.drive.pulleys) p.minDiameter = p.maxDiameter = 203.72;
    calc.drive.belt.lowerLimit = 20;  // the pulleys would touch 60 mm closer
    resetRejectionCounters();
    c.engine->calculateResults(*c.type, calc.drive, calc.task, *calc.drivenTemplate, true);
    EXPECT_EQ(!c.engine->results.empty(), c.rows) << c.type->shortName;
    if (!c.rows) {
      EXPECT_EQ(otherReasonsCount, 1);
      EXPECT_EQ(totalRejectedCount, 1);
    }
  }
}

TEST_F(SecondShapeReference, SpeedUpIncrementsOfTheSecondShape) {
  // One pulley pair per run; the drive keeps the design power of that candidate.
  struct Case {
    const BeltDriveType* type;
    double driver, driven;  // pitch diameters (rows of both 8 mm sections)
    double factor;          // required 1.5 plus the increment
  };
  const Case cases[] = {
      {&BeltDriveType::stNaBrenzo8XVP, 81.49, 56.02, 1.5},  // ratio 0.6875: nothing
      {&BeltDriveType::stNaQuessar8M, 81.49, 56.02, 1.5},
      {&BeltDriveType::stNaLumethC8M, 112.05, 56.02, 1.7},   // ratio 0.5: 0.2
      {&BeltDriveType::stNaBrenzo8XVP, 56.02, 112.05, 1.5},  // speed-down: nothing
  };
  for (const Case& c : cases) {
    ReferenceDrive r{"speed-up", c.type, 1000, 4, 1000 * c.driver / c.driven, 400, 0};
    testing::Calculation calc = testing::prepare(r);
    calc.drive.pulleys[0].minDiameter = calc.drive.pulleys[0].maxDiameter = c.driver;
    calc.drive.pulleys[1].minDiameter = calc.drive.pulleys[1].maxDiameter = c.driven;
    resetRejectionCounters();
    secondShapeEngineFor(*c.type).calculateResults(*c.type, calc.drive, calc.task,
                                                   *calc.drivenTemplate, false);
    EXPECT_NEAR(calc.drive.belt.designPower, c.factor * 4, 1e-9) << c.type->shortName;
  }
}

}  // namespace
}  // namespace quorvane

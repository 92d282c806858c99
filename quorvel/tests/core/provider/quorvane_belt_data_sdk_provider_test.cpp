#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>

#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"

#include "core/event_loop_wait.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

class ProviderTest : public ::testing::Test {
 protected:
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  // Report data in metric units.
  const ReportSettings settings{
      {"dimension", "Millimetre"}, {"power", "Kilowatts"}, {"force", "Newton"}};
};

TEST_F(ProviderTest, PulleyAndDirectionTextsMapAsDocumented) {
  provider.initBeltDrive({testing::section("stNaClassicalA")},
                         DriveDesignType::existingTwoPulleyVBelt);
  struct Case {
    const char* pulley;
    int index;
  };
  for (const Case& c : {Case{"DriveR", 0}, Case{"DriveN", 1}, Case{"driver", 1}, Case{"", 1}}) {
    provider.setAdjustablePulley(c.pulley);
    EXPECT_EQ(SessionTesting::driveCopy(provider).belt.adjustableIndex, c.index) << c.pulley;
  }
  // Only the exact text turns clockwise; the engine takes any other text as anticlockwise.
  for (const char* text : {"Counter-Clockwise", "clockwise", ""}) {
    EXPECT_NO_THROW(provider.setDriveDirection(text));
  }
}

TEST_F(ProviderTest, CalculateDataReversesTheArgumentOrderOnTheWayThrough) {
  provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  const DriveFigures f = provider.calculateData(1750, 875, 800);
  EXPECT_DOUBLE_EQ(f.driveRSpeed, 1750);
  EXPECT_DOUBLE_EQ(f.driveNSpeed, 875);
  EXPECT_NEAR(f.centerDistance, 800, 1e-9);
}

// Every edit returns the figures of the one session drive as the edit left it: copies, which
// later edits leave as they are.
TEST_F(ProviderTest, EveryEditReturnsTheSessionDrivesFigures) {
  const DriveFigures set =
      provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  EXPECT_TRUE(set.present);
  EXPECT_EQ(set, provider.getBeltDrive());
  EXPECT_EQ(provider.clearBeltDrive(), provider.getBeltDrive());
  const DriveFigures moved = provider.calculateData(1750, 1750, 700);
  EXPECT_EQ(moved, provider.getBeltDrive());
  EXPECT_NEAR(moved.centerDistance, 700, 1e-9);
  EXPECT_NE(moved.centerDistance, set.centerDistance);
  // A copy of the drive shows the same drive and shares nothing with it.
  BeltDriveXY copy = SessionTesting::driveCopy(provider);
  const auto& own = data->session().beltDrive;
  ASSERT_EQ(copy.pulleys.size(), own.pulleys.size());
  EXPECT_DOUBLE_EQ(copy.pulleys[1].origin->x, own.pulleys[1].origin->x);
  copy.pulleys[1].origin->x = 1;
  copy.pulleys[0].span->length = -1;
  EXPECT_EQ(provider.getBeltDrive(), moved);
  EXPECT_NE(own.pulleys[0].span->length, -1);
}

TEST_F(ProviderTest, DesignTypeSelectsTheSolutionType) {
  struct Case {
    DriveDesignType type;
    quorvane::TSolutionType expected;
  };
  for (const Case& c :
       {Case{DriveDesignType::newDriveDesign, quorvane::TSolutionType::stMultipleGen},
        Case{DriveDesignType::existingTwoPulleyVBelt, quorvane::TSolutionType::stSpecific},
        Case{DriveDesignType::existingTowPulleySynchronousBelt,
             quorvane::TSolutionType::stSpecific}}) {
    provider.initBeltDrive({testing::section("stNaClassicalA")}, c.type);
    EXPECT_EQ(SessionTesting::driveCopy(provider).solutionType, c.expected);
  }
}

TEST_F(ProviderTest, CalculationCompletesLaterWithRowsAndRejectionsTogether) {
  provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  const NewDriveInputs inputs = testing::halfSpeedDrive();
  auto first = provider.calculateResult(inputs);
  auto second = provider.calculateResult(inputs);
  // The caller's step ends before the calculation's result exists.
  EXPECT_FALSE(first.isReady());
  const CalculationOutcome a = QCoro::waitFor(first);
  const CalculationOutcome b = QCoro::waitFor(second);
  EXPECT_FALSE(a.rows.empty());
  EXPECT_EQ(a.rows.size(), b.rows.size());
  // Serialised runs give each outcome its own, identical counters.
  EXPECT_EQ(a.rejections, b.rejections);
}

// A run on the worker writes nothing process-wide: a line's engine singleton keeps no rows of
// it, and the rejection counters take the run's counts on the UI thread when it lands.
TEST_F(ProviderTest, ARunLeavesTheEngineSingletonsAloneAndPublishesItsCountsWhenItLands) {
  provider.initBeltDrive({testing::section("stNaClassicalA")}, DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  quorvane::Dravik::_instance().results.clear();
  quorvane::totalRejectedCount = -1;
  const CalculationOutcome outcome =
      QCoro::waitFor(provider.calculateResult(testing::halfSpeedDrive()));
  ASSERT_FALSE(outcome.rows.empty());
  EXPECT_TRUE(quorvane::Dravik::_instance().results.empty());
  EXPECT_EQ(quorvane::totalRejectedCount, outcome.rejections.totalRejected);
  EXPECT_EQ(quorvane::serviceFactorCount, outcome.rejections.serviceFactor);
}

// Report data come from the row the door calculated; a row made elsewhere has none.
TEST_F(ProviderTest, AReportOfARowTheDoorDidNotCalculateIsRefused) {
  provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  SolutionData made;
  made.beltPartNumber = "8M-1200-30";
  EXPECT_THROW(provider.calculatePdfValues(true, true, ReportSettings{}, made),
               std::invalid_argument);
}

// The UI thread reads the drive's figures, its value lists and a row's report data while a new
// drive is calculated: the calculation works on a copy made on the UI thread and writes nothing
// the UI thread reads (the ThreadSanitizer run checks this), and the session drive keeps what
// the calculation was asked with.
TEST_F(ProviderTest, FiguresAndReportDataAreReadWhileACalculationRuns) {
  provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  NewDriveInputs inputs = testing::halfSpeedDrive();
  const CalculationOutcome earlier = QCoro::waitFor(provider.calculateResult(inputs));
  ASSERT_FALSE(earlier.rows.empty());
  const SolutionData row = earlier.rows.front();
  const std::optional<ReportData> before = provider.calculatePdfValues(true, true, settings, row);
  ASSERT_TRUE(before);

  inputs.power = 11;
  auto running = provider.calculateResult(inputs);
  ASSERT_TRUE(provider.calculationRunning());
  int reads = 0;
  while (!running.isReady()) {
    const DriveFigures figures = provider.getBeltDrive();
    EXPECT_DOUBLE_EQ(figures.driveRSpeed, 1750);
    EXPECT_DOUBLE_EQ(SessionTesting::driveCopy(provider).pulleys.at(0).power, 11);
    EXPECT_FALSE(provider.getDriveRDiameterList().empty());
    const auto report = provider.calculatePdfValues(true, true, settings, row);
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->centerDistance, before->centerDistance);
    ++reads;
    QCoreApplication::processEvents();
  }
  const CalculationOutcome outcome = QCoro::waitFor(running);
  EXPECT_FALSE(outcome.rows.empty());
  EXPECT_GT(reads, 0);
  EXPECT_FALSE(provider.calculationRunning());
}

class ExistingDriveProviderTest : public ProviderTest {
 protected:
  void setUpInstalled(const std::string& centreDistanceMm) {
    provider.initBeltDrive({testing::section("stNaClassicalA")},
                           DriveDesignType::existingTwoPulleyVBelt);
    provider.getBeltDriveData(testing::installedClassicalA(centreDistanceMm));
    provider.setDriveRSpeed(1750);
  }
  QCoro::Task<CalculationOutcome> check() {
    return provider.calculateExistingSolutionResult(false, 1.2, 1.7);
  }
  std::vector<std::string> editsReported;
  void SetUp() override {
    provider.setEditDuringCalculation(
        [this](const char* operation) { editsReported.emplace_back(operation); });
  }
};

// The run's own counts come with its rows: a rule of the line that rejects the drive's one
// candidate is named there, and a drive that checks names nothing.
TEST_F(ExistingDriveProviderTest, ARejectedDriveComesWithTheRuleThatRejectedIt) {
  struct Case {
    const char* centreDistance;
    bool rows;
    const char* reason;
  };
  for (const Case& c :
       {Case{"300", false, quorvane::kSlackOffTakeUpRejection}, Case{"900", true, nullptr}}) {
    setUpInstalled(c.centreDistance);
    const CalculationOutcome outcome = QCoro::waitFor(check());
    EXPECT_EQ(!outcome.rows.empty(), c.rows) << c.centreDistance;
    EXPECT_STREQ(outcome.rejections.existingDriveReason, c.reason) << c.centreDistance;
  }
  EXPECT_TRUE(editsReported.empty());
}

// The UI thread reads the drive's figures, a copy of it, its value lists and a row's report data
// while an existing drive is checked: the check works on copies made on the UI thread and writes
// nothing the UI thread reads (the ThreadSanitizer run checks this); the pulleys the engines
// rated reach the session when it ends, as they did after the check before.
TEST_F(ExistingDriveProviderTest, FiguresAndReportDataAreReadWhileADriveIsChecked) {
  setUpInstalled("900");
  const CalculationOutcome earlier = QCoro::waitFor(check());
  ASSERT_FALSE(earlier.rows.empty());
  const SolutionData row = earlier.rows.front();
  const std::optional<ReportData> before = provider.calculatePdfValues(true, true, settings, row);
  ASSERT_TRUE(before);
  const DriveFigures figures = provider.getBeltDrive();
  const BeltDriveXY checked = SessionTesting::driveCopy(provider);

  auto running = check();
  ASSERT_TRUE(provider.calculationRunning());
  int reads = 0;
  while (!running.isReady()) {
    EXPECT_EQ(provider.getBeltDrive(), figures);
    const BeltDriveXY copy = SessionTesting::driveCopy(provider);
    EXPECT_EQ(copy.pulleys.at(0).sap, checked.pulleys.at(0).sap);
    EXPECT_DOUBLE_EQ(copy.pulleys.at(1).origin->x, checked.pulleys.at(1).origin->x);
    EXPECT_FALSE(provider.getDriveRDiameterList().empty());
    const auto report = provider.calculatePdfValues(true, true, settings, row);
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->centerDistance, before->centerDistance);
    ++reads;
    QCoreApplication::processEvents();
  }
  const CalculationOutcome outcome = QCoro::waitFor(running);
  EXPECT_EQ(outcome.rows.size(), earlier.rows.size());
  EXPECT_GT(reads, 0);
  EXPECT_FALSE(provider.calculationRunning());
  EXPECT_EQ(provider.getBeltDrive(), figures);
  EXPECT_EQ(SessionTesting::driveCopy(provider).pulleys.at(0).sap, checked.pulleys.at(0).sap);
  EXPECT_TRUE(editsReported.empty());
}

// Edits asked for while a calculation works on the session drive wait for it to end, are then
// applied in order, and a calculation asked for after them sees them.
TEST_F(ExistingDriveProviderTest, EditsDuringACalculationAreAppliedWhenItEnds) {
  setUpInstalled("900");
  const DriveFigures drive = provider.getBeltDrive();
  auto running = check();
  ASSERT_TRUE(provider.calculationRunning());
  provider.updatePulleyCenterDistance(300);
  // A queued edit returns the figures the drive has before it.
  EXPECT_EQ(provider.calculateData(1750, 300, 300), drive);
  provider.getBeltDriveData(testing::installedClassicalA("300"));
  provider.setDriveRSpeed(1750);
  auto after = check();
  EXPECT_EQ(editsReported, (std::vector<std::string>{"updatePulleyCenterDistance", "calculateData",
                                                     "getBeltDriveData", "setDriveRSpeed"}));
  const CalculationOutcome first = QCoro::waitFor(running);
  EXPECT_FALSE(first.rows.empty());
  EXPECT_STREQ(first.rejections.existingDriveReason, nullptr);
  const CalculationOutcome second = QCoro::waitFor(after);
  EXPECT_TRUE(second.rows.empty());
  EXPECT_STREQ(second.rejections.existingDriveReason, quorvane::kSlackOffTakeUpRejection);
  EXPECT_FALSE(provider.calculationRunning());
  // Once nothing runs, edits apply at once and report nothing.
  editsReported.clear();
  provider.setDriveDiameterTeeth(true, 80);
  EXPECT_DOUBLE_EQ(provider.getBeltDrive().driveRDiameter, 80);
  EXPECT_TRUE(editsReported.empty());
}

// Every operation that changes the session knows that a calculation runs and waits in line.
TEST_F(ExistingDriveProviderTest, EverySessionEditWaitsForTheRunningCalculation) {
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"initBeltDrive",
       [&] {
         provider.initBeltDrive({testing::section("stNaClassicalA")},
                                DriveDesignType::existingTwoPulleyVBelt);
       }},
      {"clearBeltDrive", [&] { provider.clearBeltDrive(); }},
      {"calculateData", [&] { provider.calculateData(1750, 875, 500); }},
      {"getBeltDriveData", [&] { provider.getBeltDriveData(testing::installedClassicalA("500")); }},
      {"updateCenterDistance", [&] { provider.updateCenterDistance(500); }},
      {"updateDriveRSpeed", [&] { provider.updateDriveRSpeed(1450); }},
      {"setAdjustablePulley", [&] { provider.setAdjustablePulley("DriveR"); }},
      {"setDriveDirection", [&] { provider.setDriveDirection("Clockwise"); }},
      {"setPowerLoad", [&] { provider.setPowerLoad(7.5); }},
      {"setServiceFactor", [&] { provider.setServiceFactor(1.4, 1.8); }},
      {"setDriveRFlanged", [&] { provider.setDriveRFlanged(true); }},
      {"setDriveNFlanged", [&] { provider.setDriveNFlanged(true); }},
      {"setDriveRSpeed", [&] { provider.setDriveRSpeed(1450); }},
      {"setDriveDiameterTeeth", [&] { provider.setDriveDiameterTeeth(false, 400); }},
      {"setBeltWidthGroove", [&] { provider.setBeltWidthGroove("2"); }},
      {"setBeltLength", [&] { provider.setBeltLength("60"); }},
      {"updatePulleyCenterDistance", [&] { provider.updatePulleyCenterDistance(500); }},
  };
  for (const auto& [name, edit] : edits) {
    setUpInstalled("900");
    auto running = check();
    editsReported.clear();
    edit();
    EXPECT_EQ(editsReported, std::vector<std::string>{name});
    QCoro::waitFor(running);
    EXPECT_FALSE(provider.calculationRunning()) << name;
  }
}

// Every read of the session, and the figures an edit returns, goes through the gate: while an
// edit waits behind the running calculation, each reports by name that it cannot see it; with
// nothing queued none reports.
TEST_F(ExistingDriveProviderTest, EveryReadReportsWhenItCannotSeeAQueuedEdit) {
  setUpInstalled("900");
  const CalculationOutcome earlier = QCoro::waitFor(check());
  ASSERT_FALSE(earlier.rows.empty());
  const SolutionData row = earlier.rows.front();
  std::vector<std::string> stale;
  provider.setStaleRead([&](const char* operation) { stale.emplace_back(operation); });
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"getBeltDrive", [&] { provider.getBeltDrive(); }},
      {"getDriveRDiameterList", [&] { provider.getDriveRDiameterList(); }},
      {"getDriveNDiameterList", [&] { provider.getDriveNDiameterList(); }},
      {"getBeltLengthList", [&] { provider.getBeltLengthList(); }},
      {"getBeltWidthGrooveList", [&] { provider.getBeltWidthGrooveList(); }},
      {"isStockBeltLengthInch", [&] { provider.isStockBeltLengthInch(); }},
      {"isClassicalExistingSelected", [&] { provider.isClassicalExistingSelected(); }},
      {"loadSynchronousBeltList", [&] { provider.loadSynchronousBeltList(); }},
      {"loadVBeltTypeList", [&] { provider.loadVBeltTypeList(); }},
      {"getServiceFactorData", [&] { provider.getServiceFactorData(1, 1, false); }},
      {"calculatePdfValues", [&] { provider.calculatePdfValues(true, true, settings, row); }},
      {"getBeltDriveData", [&] { provider.getBeltDriveData(testing::installedClassicalA("900")); }},
  };
  for (const auto& [name, read] : reads) read();
  EXPECT_TRUE(stale.empty());

  auto running = check();
  provider.setPowerLoad(5.5);  // waits behind the check
  for (const auto& [name, read] : reads) {
    stale.clear();
    read();
    EXPECT_EQ(stale, std::vector<std::string>{name});
  }
  QCoro::waitFor(running);
  EXPECT_FALSE(provider.calculationRunning());
}

// Checking the same installed drive again (after nothing, after the same values entered again,
// or after a limited check) gives the same rows: a check leaves nothing in the session that the
// next check would see.
TEST_F(ExistingDriveProviderTest, CheckingTheSameDriveAgainGivesTheSameRows) {
  struct Case {
    const char* name;
    bool enterAgain;
    bool limitedBetween;
  };
  for (const Case& c : {Case{"again", false, false}, Case{"entered again", true, false},
                        Case{"after a limited check", false, true}}) {
    setUpInstalled("900");
    const CalculationOutcome first = QCoro::waitFor(check());
    ASSERT_FALSE(first.rows.empty()) << c.name;
    if (c.limitedBetween) QCoro::waitFor(provider.calculateExistingSolutionResult(true, 1.2, 1.7));
    if (c.enterAgain) {
      provider.getBeltDriveData(testing::installedClassicalA("900"));
      provider.setDriveRSpeed(1750);
    }
    const CalculationOutcome second = QCoro::waitFor(check());
    EXPECT_EQ(second.rows.size(), first.rows.size()) << c.name;
    EXPECT_EQ(second.rejections, first.rejections) << c.name;
  }
}

// A calculation that fails still ends: the edits behind it are applied and the next one runs.
TEST_F(ExistingDriveProviderTest, AFailedCalculationLetsTheQueuedStepsRun) {
  // A fresh session has no belt selected: the calculation throws.
  auto failing = check();
  provider.initBeltDrive({testing::section("stNaClassicalA")},
                         DriveDesignType::existingTwoPulleyVBelt);
  provider.getBeltDriveData(testing::installedClassicalA("300"));
  provider.setDriveRSpeed(1750);
  auto next = check();
  EXPECT_TRUE(testing::waitForFailure(failing));
  EXPECT_STREQ(QCoro::waitFor(next).rejections.existingDriveReason,
               quorvane::kSlackOffTakeUpRejection);
}

TEST_F(ProviderTest, DiameterListsReadEveryTextAsANumber) {
  provider.initBeltDrive({testing::section("stNaClassicalA")},
                         DriveDesignType::existingTwoPulleyVBelt);
  const auto list = provider.getDriveRDiameterList();
  ASSERT_FALSE(list.empty());
  for (double d : list) EXPECT_GE(d, 0);
}

}  // namespace
}  // namespace quorvel

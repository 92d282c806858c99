/*
 * Works a results holder through a calculator whose answers the tests release by hand, and checks
 * the states it publishes. A request on the cubit opens a promise in the calculator, the test
 * answers or fails that promise by its position, and the event loop then has to run before the new
 * state can be seen. Separate tests check the lookup of the selected solution and the conversion
 * of a design into calculation inputs, and the last one runs the provider's own calculation on
 * sample catalogues.
 */
#include "quorvel/belt_results/state/belt_result_cubit.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include <qcoro/qcorofuture.h>
#include <QFuture>
#include <QPromise>

#include "core/event_loop_wait.h"
#include "quorvel/belt_results/state/new_drive_inputs.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

using testing::drainEvents;
using testing::waitUntil;

SolutionData priced(double cost) {
  SolutionData s;
  s.beltTypeName = "Talvyn";
  s.driveCost = cost;
  return s;
}

// Answers each calculation only when the test says so, in any order, or fails it.
class GatedCalculator : public BeltResultCalculator {
 public:
  // QPromise can be moved but not copied, while a Call is copied into the vector. The shared
  // pointer lets the copies refer to one promise, so answering the recorded one wakes the
  // coroutine that waits on it.
  struct Call {
    std::shared_ptr<QPromise<CalculationOutcome>> promise;
    NewDriveInputs inputs{};
    bool strict = false;
    double vBelt = 0, sync = 0;
  };
  // In order of request. An answered call keeps its place, so the second request is number 1
  // whether or not the first has ended.
  std::vector<Call> calls;

  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs inputs) override {
    Call call{std::make_shared<QPromise<CalculationOutcome>>(), inputs};
    co_return co_await open(call);
  }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool strict, double v,
                                                                  double s) override {
    Call call{std::make_shared<QPromise<CalculationOutcome>>(), {}, strict, v, s};
    co_return co_await open(call);
  }

  // Adding the result does not end the future. The waiting coroutine goes on after finish(), and
  // events have to be processed for it, which is why the tests wait after an answer. An index that
  // was never requested throws from at().
  void answer(std::size_t i, std::vector<SolutionData> rows, RejectionCounts counts = {}) {
    calls.at(i).promise->addResult(CalculationOutcome{std::move(rows), counts});
    calls.at(i).promise->finish();
  }
  void fail(std::size_t i, const char* what) {
    // The stored exception is thrown again where open() awaits the future, so the cubit meets it
    // as an exception out of its own calculation call.
    calls.at(i).promise->setException(std::make_exception_ptr(std::runtime_error(what)));
    calls.at(i).promise->finish();
  }

 private:
  // Records the call before the first suspension. The tests rely on this when they look at calls
  // straight after a request, without running the event loop.
  QCoro::Task<CalculationOutcome> open(Call call) {
    call.promise->start();
    QFuture<CalculationOutcome> future = call.promise->future();
    calls.push_back(call);
    co_return co_await future;
  }
};

class BeltResultCubitTest : public ::testing::Test {
 protected:
  GatedCalculator calculator;
  BeltResultCubit cubit{calculator};
  std::vector<BeltResultState> seen;
  void SetUp() override {
    cubit.listen(nullptr, [this](const BeltResultState& s) { seen.push_back(s); });
  }
  // For answers that should change nothing. There is then no condition to wait for, so the pending
  // events are simply run.
  void settle() { drainEvents(); }
};

// The costs 300, 100 and 200 stand at engine positions 0, 1 and 2, and those positions become the
// row ids. Divided by the lowest cost, 100, they give 3.00, 1.00 and 2.00, so the rows run 1, 2,
// 0. The solution list must stay unsorted, because the selected id is a position in it: sorted, id
// 1 would find the cost 200.
TEST_F(BeltResultCubitTest, NewDriveRowsSortedFirstSelectedAndSolutionsKeptInEngineOrder) {
  cubit.calculateResult(NewDriveInputs{});
  ASSERT_TRUE(cubit.state().isLoading);
  EXPECT_TRUE(cubit.state().rows().empty());
  calculator.answer(0, {priced(300), priced(100), priced(200)});
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  const auto& s = cubit.state();
  ASSERT_EQ(s.rows().size(), 3u);
  EXPECT_EQ(s.rows()[0].id, "1");
  EXPECT_EQ(s.rows()[2].driveCostIndex, "3.00");
  EXPECT_EQ(s.selectedResultId, "1");
  EXPECT_DOUBLE_EQ(s.solutions()[0].driveCost, 300);
  ASSERT_NE(s.selectedSolution(), nullptr);
  EXPECT_DOUBLE_EQ(s.selectedSolution()->driveCost, 100);
  EXPECT_FALSE(s.shouldShowWarningMessages);
}

// Absent factors become 1.2 for V-belts and 1.7 for synchronous belts. The dearer solution stays
// on top here and is selected, since the first row is taken whatever its cost.
TEST_F(BeltResultCubitTest, ExistingDriveKeepsEngineOrderAndPassesDefaultsAndLimitFlag) {
  cubit.calculateExistingSolutionResult(std::nullopt, std::nullopt);
  ASSERT_EQ(calculator.calls.size(), 1u);
  EXPECT_TRUE(calculator.calls[0].strict);
  EXPECT_DOUBLE_EQ(calculator.calls[0].vBelt, 1.2);
  EXPECT_DOUBLE_EQ(calculator.calls[0].sync, 1.7);
  calculator.answer(0, {priced(300), priced(100)});
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  EXPECT_EQ(cubit.state().rows()[0].id, "0");
  EXPECT_EQ(cubit.state().selectedResultId, "0");
}

TEST_F(BeltResultCubitTest, NoSolutionFlagsWarningsAndDropsTheStaleSelection) {
  cubit.calculateResult(NewDriveInputs{});
  calculator.answer(0, {priced(1), priced(2)});
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  // The calculation selected the cheaper solution, id 0. Choosing the other one gives a selection
  // that the next run has to drop, as id 1 would point past the end of an empty list.
  cubit.changeBeltResultSelection("1");
  RejectionCounts counts;
  counts.maxBeltSpeed = 4;
  cubit.calculateResult(NewDriveInputs{});
  // No rows together with rejection counts is a regular answer, not a failure. It raises the
  // warning flag and keeps the counts from which the reasons can be told.
  calculator.answer(1, {}, counts);
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  const auto& s = cubit.state();
  EXPECT_TRUE(s.shouldShowWarningMessages);
  EXPECT_TRUE(s.rows().empty());
  EXPECT_TRUE(s.solutions().empty());
  EXPECT_FALSE(s.selectedResultId.has_value());
  EXPECT_EQ(s.selectedSolution(), nullptr);
  EXPECT_EQ(s.rejections.maxBeltSpeed, 4);
}

TEST_F(BeltResultCubitTest, AFailedCalculationEndsLoadingWithAnError) {
  cubit.calculateResult(NewDriveInputs{});
  calculator.fail(0, "catalogue error in line 3");
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  ASSERT_TRUE(cubit.state().errorMessage.has_value());
  EXPECT_NE(cubit.state().errorMessage->find("catalogue error in line 3"), std::string::npos);
  EXPECT_FALSE(cubit.state().shouldShowWarningMessages);
  // The next run starts without the old error.
  cubit.calculateResult(NewDriveInputs{});
  EXPECT_FALSE(cubit.state().errorMessage.has_value());
  // Finish that run too, so that no calculation is left waiting when the test ends.
  calculator.answer(1, {});
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
}

TEST_F(BeltResultCubitTest, OnlyTheLatestRunIsShownWhateverOrderTheyFinishIn) {
  cubit.calculateExistingSolutionResult(1.2, 1.7);
  cubit.toggleLimitingSolution(1.2, 1.7);
  ASSERT_EQ(calculator.calls.size(), 2u);
  EXPECT_FALSE(calculator.calls[1].strict);
  RejectionCounts latest;
  latest.serviceFactor = 9;
  calculator.answer(1, {priced(5)}, latest);
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  // Counts unlike those of the latest run make the two distinguishable. Had this empty answer been
  // taken, the row would vanish and the warning flag would come on.
  RejectionCounts stale;
  stale.maxBeltSpeed = 1;
  calculator.answer(0, {}, stale);  // the superseded run ends afterwards
  settle();
  const auto& s = cubit.state();
  ASSERT_EQ(s.rows().size(), 1u);
  EXPECT_FALSE(s.shouldShowWarningMessages);
  EXPECT_EQ(s.rejections, latest);
  // No state of the superseded run was ever published.
  for (const auto& state : seen) EXPECT_NE(state.rejections, stale);
}

TEST_F(BeltResultCubitTest, SelectionFilterSignalAndResetKeepCustomerInformation) {
  cubit.updateCustomerInformation("ACME plant 4");
  cubit.clearFilter();
  EXPECT_TRUE(cubit.state().clearFilter);
  cubit.changeBeltResultSelection("0");
  EXPECT_FALSE(cubit.state().clearFilter);  // lives for one state only
  // Both requests lead to equal states. They must still be published separately, so the cubit
  // cannot skip a state merely because it equals the last one.
  cubit.clearFilter();
  cubit.clearFilter();
  EXPECT_TRUE(seen.back().clearFilter);
  EXPECT_TRUE(seen[seen.size() - 2].clearFilter);  // each request is its own state
  cubit.calculateResult(NewDriveInputs{});
  // The reset comes while the calculation is open, and the late answer must not bring rows back.
  // The customer information survives, unlike when a design is calculated.
  cubit.clearPreviousResultData();
  calculator.answer(0, {priced(1)});  // belongs to the design that was left
  settle();
  EXPECT_EQ(cubit.state().customerInformation, "ACME plant 4");
  EXPECT_TRUE(cubit.state().rows().empty());
  EXPECT_FALSE(cubit.state().selectedResultId.has_value());
  EXPECT_TRUE(cubit.state().isLimitedSolution);
}

// The results page opening: the customer information emptied, then the calculation the design
// asks for, with its service factors.
TEST_F(BeltResultCubitTest, CalculateDesignEmptiesTheCustomerInformationThenCalculatesTheDesign) {
  struct Case {
    const char* name;
    DriveDesignType type;
    bool existing;
  };
  const Case cases[] = {
      {"new drive", DriveDesignType::newDriveDesign, false},
      {"existing V-belt drive", DriveDesignType::existingTwoPulleyVBelt, true},
      {"existing synchronous drive", DriveDesignType::existingTowPulleySynchronousBelt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, since the calculation empties it. With calls and seen cleared as
    // well, index 0 below belongs to the current case.
    cubit.updateCustomerInformation("ACME plant 4");
    calculator.calls.clear();
    seen.clear();
    DriveDesignState design;
    design.driveDesignType = c.type;
    design.serviceFactorVBelt = 1.4;
    design.serviceFactorSynchronous = 1.9;
    cubit.calculateDesign(design);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].customerInformation, "");
    EXPECT_FALSE(seen[0].isLoading);
    EXPECT_TRUE(seen[1].isLoading);
    ASSERT_EQ(calculator.calls.size(), 1u);
    const auto& call = calculator.calls[0];
    if (c.existing) {
      EXPECT_DOUBLE_EQ(call.vBelt, 1.4);
      EXPECT_DOUBLE_EQ(call.sync, 1.9);
    } else {
      EXPECT_DOUBLE_EQ(call.vBelt, 0);
      EXPECT_DOUBLE_EQ(call.inputs.vBeltServiceFactor, 1.4);
      EXPECT_DOUBLE_EQ(call.inputs.syncServiceFactor, 1.9);
    }
    calculator.answer(0, {priced(1)});
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
  }
}

TEST(BeltResultSelection, IdIsBoundsCheckedAgainstTheSolutionList) {
  BeltResultState s;
  s.solutionDataList = std::make_shared<const std::vector<SolutionData>>(
      std::vector<SolutionData>{priced(1), priced(2)});
  // With two solutions the valid ids are 0 and 1. The bad ones are one past the end, a negative,
  // no number, nothing, a number with text behind it, and a number too large for 64 bits.
  for (const char* bad : {"2", "-1", "x", "", "1x", "99999999999999999999"}) {
    s.selectedResultId = bad;
    EXPECT_EQ(s.selectedSolution(), nullptr) << bad;
  }
  s.selectedResultId = "1";
  ASSERT_NE(s.selectedSolution(), nullptr);
  EXPECT_DOUBLE_EQ(s.selectedSolution()->driveCost, 2);
}

TEST(ResultInputs, UnitsAreConvertedAndMissingValuesDefaulted) {
  DriveDesignState d;
  d.centerDistance = 10;
  d.engineLoad = 10;
  d.maxDriveRWidth = 2;
  d.minCCTravelDistance = 3;
  d.maxCCTravelDistance = 7;
  // The entries name the unit each field was given in, while the inputs are in millimetres and
  // kilowatts. So 10 inches become 10 x 25.4 = 254, 3 inches 76.2, and 10 horsepower about 7.457
  // kW, while 2 mm stay 2.
  d.fieldToUnitMap =
      FieldUnitMap{.load = PowerUnit::horsepower,
                   .lengths = {{DriveSpecField::centerDistance, LengthUnit::inch},
                               {DriveSpecField::maxDriveRWidth, LengthUnit::millimetre},
                               {DriveSpecField::minCCTravelDistance, LengthUnit::inch}}};
  d.selectedDriveRShaftSize = "Unknown";
  d.selectedDriveNShaftSize = "1 3/8";
  d.serviceFactorVBelt.reset();
  d.serviceFactorSynchronous.reset();
  const NewDriveInputs in = newDriveInputsFrom(d);
  EXPECT_DOUBLE_EQ(in.centreDistance, 254);
  EXPECT_DOUBLE_EQ(in.power, 7.457010335416324);
  EXPECT_DOUBLE_EQ(in.driverMaxWidth, 2);
  EXPECT_DOUBLE_EQ(in.installationTravel, 76.2);
  EXPECT_DOUBLE_EQ(in.takeUpTravel, 7);  // no unit entry: unchanged
  // The shaft sizes are texts and are not converted. Their unit is passed beside them, and without
  // an entry for it the unit is millimetres.
  EXPECT_EQ(in.shaftUnit, "Mm");
  EXPECT_EQ(in.driverShaftSize, "-1");
  EXPECT_EQ(in.drivenShaftSize, "1 3/8");
  EXPECT_DOUBLE_EQ(in.vBeltServiceFactor, 1.2);
  EXPECT_DOUBLE_EQ(in.syncServiceFactor, 1.7);
  d.selectedDriveNShaftSize = "Unknown";
  d.fieldToUnitMap->lengths.emplace(DriveSpecField::driveShaftSize, LengthUnit::inch);
  const NewDriveInputs both = newDriveInputsFrom(d);
  EXPECT_EQ(both.drivenShaftSize, "-1");
  EXPECT_EQ(both.shaftUnit, "In");
  DriveDesignState none;
  none.engineLoad = 10;
  none.fieldToUnitMap.reset();
  EXPECT_DOUBLE_EQ(newDriveInputsFrom(none).power, 10);
}

// Each design field reaches its own input: distinct values, no unit entries, both service
// factors given.
TEST(ResultInputs, EveryDesignFieldReachesItsOwnInput) {
  DriveDesignState d;
  // With no units there is no conversion, so the doubles arrive exactly and can be compared with
  // EXPECT_EQ.
  d.fieldToUnitMap.reset();
  d.serviceFactorVBelt = 1;
  d.serviceFactorSynchronous = 2;
  d.selectedDriveRShaftSize = "R";
  d.selectedDriveNShaftSize = "N";
  d.driveRSpeed = 3;
  d.driveNSpeed = 4;
  d.centerDistance = 5;
  d.driveNSpeedPositiveTolerance = 6;
  d.driveNSpeedNegativeTolerance = 7;
  d.engineLoad = 8;
  d.maxDriveRDiameter = 9;
  d.maxDriveNDiameter = 10;
  d.maxDriveRWidth = 11;
  d.maxDriveNWidth = 12;
  d.minCCTravelDistance = 13;
  d.maxCCTravelDistance = 14;
  d.hoursPerWeek = 15;
  d.weeksPerYear = 16;
  d.energyCost = 17;
  d.isElectricMotorStandard = true;
  const NewDriveInputs in = newDriveInputsFrom(d);
  // The position matters: entry i must hold i + 1. A further field needs the next free number
  // above and the last place here.
  const std::pair<const char*, double> numbers[] = {
      {"vBeltServiceFactor", in.vBeltServiceFactor},
      {"syncServiceFactor", in.syncServiceFactor},
      {"driverSpeed", in.driverSpeed},
      {"drivenSpeed", in.drivenSpeed},
      {"centreDistance", in.centreDistance},
      {"drivenSpeedPlusTolerance", in.drivenSpeedPlusTolerance},
      {"drivenSpeedMinusTolerance", in.drivenSpeedMinusTolerance},
      {"power", in.power},
      {"driverMaxDiameter", in.driverMaxDiameter},
      {"drivenMaxDiameter", in.drivenMaxDiameter},
      {"driverMaxWidth", in.driverMaxWidth},
      {"drivenMaxWidth", in.drivenMaxWidth},
      {"installationTravel", in.installationTravel},
      {"takeUpTravel", in.takeUpTravel},
      {"hoursPerWeek", in.hoursPerWeek},
      {"weeksPerYear", in.weeksPerYear},
      {"energyCost", in.energyCost},
  };
  // Listed in the order of the values set above: 1, 2, 3, ...
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    EXPECT_EQ(numbers[i].second, double(i + 1)) << numbers[i].first;
  EXPECT_EQ(in.driverShaftSize, "R");
  EXPECT_EQ(in.drivenShaftSize, "N");
  EXPECT_EQ(in.shaftUnit, "Mm");
  EXPECT_TRUE(in.motorStandard);
}

// The real calculation over the sample catalogues, on the worker.
TEST(BeltResultCubitReal, NewDesignExampleGivesSortedRowsOnTheWorker) {
  auto data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  BeltResultCubit cubit{calculator};
  provider.initBeltDrive({testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")},
                         DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  cubit.calculateResult(testing::halfSpeedDrive());
  EXPECT_TRUE(cubit.state().isLoading);
  ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }, 120000));
  const auto& rows = cubit.state().rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(cubit.state().errorMessage.has_value());
  // Compared by number, since as text 10.00 would come before 2.50. Equal neighbours are allowed.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LE(costIndexSortKey(rows[i - 1].driveCostIndex),
              costIndexSortKey(rows[i].driveCostIndex));
  EXPECT_EQ(cubit.state().selectedResultId, rows.front().id);
}

}  // namespace
}  // namespace quorvel

// A saved project reopened by a later process: the record goes through the box's byte form, is
// restored into a fresh design session and calculated there. Its rows must be the calculation
// driver's rows for the request that was saved, and saving the reopened design again must give
// the same record, for new and existing drives, in millimetres and in inches.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/wait_until.h"
#include "drive_calc/drive_calc.h"
#include "object_store/binary_io.h"
#include "object_store/database.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/shared/units.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"
#include "support/test_assets.h"

namespace quorvel {
namespace {

using json = nlohmann::json;

// The record as a later process reads it from the box.
std::shared_ptr<DriveHistoryEntity> reopened(const DriveHistoryEntity& saved) {
  // The database serves here only for its registry of adapters; the record itself is passed
  // through a byte vector and is not stored in the folder. The folder is declared first so that it
  // is removed last, after the database that was opened on it.
  QTemporaryDir folder;
  object_store::Database database(folder.path().toStdString());
  Database::registerAdapters(database);
  object_store::BinaryWriter writer(database.registry());
  // The type is given apart from the pointer, so the two must be changed together. The adapters
  // have to be registered before this call, because writer and reader both work from the same
  // registry.
  writer.writeRecordOf(typeid(DriveHistoryEntity), &saved);
  const std::vector<std::uint8_t> bytes = writer.take();
  object_store::BinaryReader reader(bytes, database.registry());
  // The cast is unchecked and holds only because the bytes were written from a DriveHistoryEntity
  // just above. The returned pointer shares ownership of the object that was read, so it stays
  // valid after the reader, the bytes and the database are gone.
  return std::static_pointer_cast<DriveHistoryEntity>(
      reader.read().as<object_store::RecordValue>().object);
}

// Runs the calculation driver inside the test process, with string streams in place of its input
// and output, and returns the rows of its answer. The request is taken by value, so the asset
// folder and key added here do not reach the caller's copy.
json driverRows(json request) {
  request["assets"] = quorvane::test_support::sampleAssetDir().string();
  request["key"] = "quorvel-sample-catalogues-dev1";
  // One context serves every call in this process: it is built on the first call and reused for
  // the later cases and for the other test. Anything the driver keeps in it therefore carries over
  // from one case to the next.
  static quorvane::RunContext context;
  std::istringstream in(request.dump());
  std::ostringstream out;
  std::ostringstream err;
  // Both tests build a Reopened, and with it the sample belt data, before they come here. Keep
  // that order, as the driver is told that the catalogues are loaded already.
  const int status = quorvane::drive_calc::run(in, out, err, context,
                                               quorvane::drive_calc::Catalogues::alreadyLoaded);
  // This has to be an EXPECT: the fatal ASSERT macros return without a value and so do not compile
  // in a function that returns json. The driver's error text is added to the failure message.
  EXPECT_EQ(status, quorvane::drive_calc::kOk) << err.str();
  // After a failed run the output is not parsed, since parsing an empty or broken text would
  // throw. The empty array returned instead makes the caller's comparison fail on the row count or
  // on the check for empty rows.
  return status == quorvane::drive_calc::kOk ? json::parse(out.str())["rows"] : json::array();
}

// Every figure a row shows, compared exactly: the driver writes numbers as round-trip text.
void expectSameRows(const std::vector<SolutionData>& rows, const json& expected) {
  // Equal sizes keep expected[i] in range in the loop below. A fatal assertion here leaves only
  // this function; the calling test goes on with its next statement.
  ASSERT_EQ(rows.size(), expected.size());
  // Two empty lists would agree and prove nothing, so a case must give at least one row.
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const SolutionData& r = rows[i];
    const json& e = expected[i];
    EXPECT_EQ(r.beltTypeName, e["beltTypeName"]);
    EXPECT_EQ(r.beltPartNumber, e["beltPartNumber"]);
    EXPECT_EQ(r.bushing, e["bushing"]);
    EXPECT_EQ(r.isReducedLife, e["isReducedLife"]);
    // Pairing each number with its JSON key lets one comparison serve them all and puts the key
    // into the failure message. A new numeric figure is covered by adding its pair here, provided
    // the driver writes it under the same name.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, double>>{{"driveRDiameter", r.driveRDiameter},
                                                     {"driveNDiameter", r.driveNDiameter},
                                                     {"driveNSpeed", r.driveNSpeed},
                                                     {"beltSpeed", r.beltSpeed},
                                                     {"overallLength", r.overallLength},
                                                     {"annualEnergy", r.annualEnergy},
                                                     {"noiseLevel", r.noiseLevel},
                                                     {"actualServiceFactor", r.actualServiceFactor},
                                                     {"overallWidth", r.overallWidth},
                                                     {"driveCost", r.driveCost},
                                                     {"centerDistance", r.centerDistance}}) {
      EXPECT_EQ(value, e[name].get<double>()) << name;
    }
  }
}

// A fresh design session with its own cubits, built as the later process would build it. Members
// are initialised in the order they are declared and each is built on one above it: data,
// provider, design, calculator, results. Destruction runs the other way, so nothing outlives what
// it was given. Reordering the members would hand an object to a constructor before that object
// exists.
struct Reopened {
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit design{provider};
  ProviderResultCalculator calculator{provider};
  BeltResultCubit results{calculator};

  // Opens the record as the dashboard and History do, then proceeds.
  std::vector<SolutionData> calculate(std::shared_ptr<DriveHistoryEntity> record,
                                      DriveDesignType type, const char* section,
                                      const char* dimension, const char* power) {
    // An empty text is the answer for a restored record; any other text shows up in the failure
    // message. The check is not fatal because this function returns a value, so after a failure
    // the calculation still runs and the row comparison probably fails too.
    EXPECT_EQ(
        design.setDriveHistoryData(record, type, {testing::section(section)}, dimension, power),
        "");
    results.calculateDesign(design.state());
    // The rows arrive after calculateDesign has returned, so the test polls the loading flag. This
    // relies on the flag being set by the time that call returns; if it were set later, the wait
    // would end at once and the old state would be read.
    EXPECT_TRUE(testing::waitUntil([&] { return !results.state().isLoading; }));
    const auto& list = results.state().solutionDataList;
    // A state without a list becomes an empty vector, which expectSameRows rejects, so a missing
    // result cannot pass for a match.
    return list ? *list : std::vector<SolutionData>{};
  }
};

// One drive told twice: as the saved record and as the driver's request. The two must be kept in
// step by hand, because the test compares the results of both and does not derive one from the
// other.
struct ExistingCase {
  const char* name;
  const char* section;
  DriveDesignType type;
  ExistingDriveDesignData saved;
  const char* dimension;  // the profile's
  json driverDrive;       // the same drive as the driver takes it (mm, kW, teeth)
  // Kept outside driverDrive because the request carries the speed beside the drive object, not in
  // it. It must equal the record's driveRSpeed.
  double driverSpeed;
};

// Hands its argument back unchanged. The call names the type that the designated initialisers in
// the case table are meant for.
ExistingDriveDesignData savedExisting(ExistingDriveDesignData d) {
  return d;
}

// In the table the driven speeds follow from the ratio: 1470 x 140 / 280 = 735, 1160 x 140 / 280 =
// 580, and with teeth in place of diameters 2900 x 30 / 60 = 1450. Pulley index 1 goes with
// drivenAdjustable true and index 0 with false. A V-belt takes widthGroove from beltGrooves, a
// synchronous belt from beltWidth. The second case has an inch profile but a record in
// millimetres, and the driver still gets 762, so the record's unit must win over the profile's.
TEST(SavedDesignRoundTripTest, AReopenedExistingDriveIsCalculatedAsItWasSaved) {
  const ExistingCase cases[] = {
      {"V-belt, millimetres, DriveR 1470 rpm",
       "stNaClassicalB",
       DriveDesignType::existingTwoPulleyVBelt,
       savedExisting({.isVBelt = true,
                      .driveRFlanged = false,
                      .driveNFlanged = false,
                      .isClockWise = true,
                      .serviceFactorSynchronousBelt = 1.7,
                      .serviceFactorVBelt = 1.1,
                      .serviceFactorOperatingCondition = "normal",
                      .serviceFactorDriveRId = "",
                      .serviceFactorDriveNId = "",
                      .driveRDiameter = 140,
                      .driveNDiameter = 280,
                      .driveRSpeed = 1470,
                      .driveNSpeed = 735,
                      .adjustablePulleyIndex = 1,
                      .beltWidth = "",
                      .beltGrooves = "2",
                      .centerDistance = 650,
                      .powerLoad = 5.5,
                      .distanceOrBeltLengthCalculationType = "center Distance",
                      .powerLoadUnit = "kW",
                      .driveDiameterUnit = "mm",
                      .beltWidthUnit = std::nullopt,
                      .distanceOrBeltLengthCalculationTypeUnit = "mm"}),
       "Millimetre",
       {{"widthGroove", "2"},
        {"dimensionKey", "centerDistance"},
        {"dimensionValue", "650"},
        {"drivenAdjustable", true},
        {"drivenDiameter", 280},
        {"driverDiameter", 140},
        {"clockwise", true},
        {"flanged", false},
        {"energyCost", 0.06},
        {"hoursPerWeek", 168},
        {"power", 5.5},
        {"syncServiceFactor", 1.7},
        {"vBeltServiceFactor", 1.1},
        {"weeksPerYear", 52}},
       1470},
      {"V-belt, inches, DriveR adjustable, counter-clockwise, 1160 rpm",
       "stNaClassicalB",
       DriveDesignType::existingTwoPulleyVBelt,
       savedExisting({.isVBelt = true,
                      .driveRFlanged = false,
                      .driveNFlanged = false,
                      .isClockWise = false,
                      .serviceFactorSynchronousBelt = 1.7,
                      .serviceFactorVBelt = 1.3,
                      .serviceFactorOperatingCondition = "normal",
                      .serviceFactorDriveRId = "",
                      .serviceFactorDriveNId = "",
                      .driveRDiameter = 140,
                      .driveNDiameter = 280,
                      .driveRSpeed = 1160,
                      .driveNSpeed = 580,
                      .adjustablePulleyIndex = 0,
                      .beltWidth = "",
                      .beltGrooves = "3",
                      .centerDistance = 762,
                      .powerLoad = 4,
                      .distanceOrBeltLengthCalculationType = "center Distance",
                      .powerLoadUnit = "kW",
                      .driveDiameterUnit = "mm",
                      .beltWidthUnit = std::nullopt,
                      .distanceOrBeltLengthCalculationTypeUnit = "mm"}),
       "Inch",
       {{"widthGroove", "3"},
        {"dimensionKey", "centerDistance"},
        {"dimensionValue", "762"},
        {"drivenAdjustable", false},
        {"drivenDiameter", 280},
        {"driverDiameter", 140},
        {"clockwise", false},
        {"flanged", false},
        {"energyCost", 0.06},
        {"hoursPerWeek", 168},
        {"power", 4},
        {"syncServiceFactor", 1.7},
        {"vBeltServiceFactor", 1.3},
        {"weeksPerYear", 52}},
       1160},
      {"synchronous, flanged, 2900 rpm",
       "stNaTalvyn8M",
       DriveDesignType::existingTowPulleySynchronousBelt,
       savedExisting({.isVBelt = false,
                      .driveRFlanged = true,
                      .driveNFlanged = true,
                      .isClockWise = true,
                      .serviceFactorSynchronousBelt = 1.4,
                      .serviceFactorVBelt = 1.2,
                      .serviceFactorOperatingCondition = "normal",
                      .serviceFactorDriveRId = "",
                      .serviceFactorDriveNId = "",
                      .driveRDiameter = 30,
                      .driveNDiameter = 60,
                      .driveRSpeed = 2900,
                      .driveNSpeed = 1450,
                      .adjustablePulleyIndex = 1,
                      .beltWidth = "Standard",
                      .beltGrooves = "",
                      .centerDistance = 500,
                      .powerLoad = 3,
                      .distanceOrBeltLengthCalculationType = "center Distance",
                      .powerLoadUnit = "kW",
                      .driveDiameterUnit = "mm",
                      .beltWidthUnit = "mm",
                      .distanceOrBeltLengthCalculationTypeUnit = "mm"}),
       "Millimetre",
       {{"widthGroove", "Standard"},
        {"dimensionKey", "centerDistance"},
        {"dimensionValue", "500"},
        {"drivenAdjustable", true},
        {"drivenDiameter", 60},
        {"driverDiameter", 30},
        {"clockwise", true},
        {"flanged", true},
        {"energyCost", 0.06},
        {"hoursPerWeek", 168},
        {"power", 3},
        {"syncServiceFactor", 1.4},
        {"vBeltServiceFactor", 1.2},
        {"weeksPerYear", 52}},
       2900},
  };
  for (const ExistingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An existing drive is saved with the selected factors of this state, not from the design
    // alone. The same object serves the first save and the one after reopening, so a difference
    // between the two records cannot come from the factors.
    ServiceFactorState factors;
    factors.selectedSyncServiceFactor = c.saved.serviceFactorSynchronousBelt;
    factors.selectedVBeltServiceFactor = c.saved.serviceFactorVBelt;
    // The design as the user saved it: the form holds the record's inputs, and the save writes
    // what the drive then shows (its driven speed and lengths).
    DriveHistoryEntity saved;
    saved.driveType = "TWO_PULLEY";
    saved.solutionType = "EXISTING_DRIVE_DESIGN";
    // The order is hours per week, weeks per year and energy cost, the same 168, 52 and 0.06 that
    // stand in every driver request of this test. The driver is given them as plain numbers, so a
    // change here needs the same change there.
    saved.energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{168, 52, 0.06});
    {
      // The block ends the first session before the later one is built. Only the record in saved
      // gets across, which is what a new process would have.
      Reopened first;
      // A copy is stored, so the const case table stays as written whatever the session does with
      // the record.
      saved.existingDriveDesignData = std::make_shared<ExistingDriveDesignData>(c.saved);
      ASSERT_EQ(
          first.design.setDriveHistoryData(std::make_shared<DriveHistoryEntity>(saved), c.type,
                                           {testing::section(c.section)}, c.dimension, "Kilowatts"),
          "");
      // The record now gets the design data read back from the session in place of the table's.
      // Only the pointer in saved is exchanged; the copy of the entity that the session was given
      // still points to the earlier data.
      saved.existingDriveDesignData = existingDriveDesignDataOf(first.design.state(), factors);
    }

    Reopened later;
    // The record passes through its bytes on the way, so a field that the adapters leave out or
    // swap shows up as a different row or as a different second save.
    const auto rows = later.calculate(reopened(saved), c.type, c.section, c.dimension, "Kilowatts");
    // The form and the drawing show the saved speed, and the calculation uses it.
    EXPECT_EQ(later.design.state().driveRSpeed, c.driverSpeed);
    // The speed is checked in two places because the state feeds the form while the provider holds
    // what the calculation works on. Right rows alone would not show a wrong speed on screen.
    EXPECT_EQ(later.provider.getBeltDrive().driveRSpeed, c.driverSpeed);
    EXPECT_EQ(later.design.state().driveNSpeed, saved.existingDriveDesignData->driveNSpeed);
    // Rows are compared by position, with no sorting, so for a single section the application and
    // the driver must list them in the same order.
    expectSameRows(rows, driverRows({{"mode", "existing"},
                                     {"beltType", c.section},
                                     {"driverSpeed", c.driverSpeed},
                                     {"strict", true},
                                     {"drive", c.driverDrive}}));
    // Saved again as it was reopened, the record is the same.
    EXPECT_EQ(*existingDriveDesignDataOf(later.design.state(), factors),
              *saved.existingDriveDesignData);
  }
}

// Unlike an existing drive, this case names no section or type, since every case runs over the
// same list of belt types. The profile's power unit is part of the case because the two cases
// differ in it.
struct NewCase {
  const char* name;
  NewDriveDesignData saved;
  const char* dimension;
  const char* power;
  json driverInputs;
};

// As with savedExisting, the value comes back unchanged and the call only names its type.
NewDriveDesignData savedNewDrive(NewDriveDesignData d) {
  return d;
}

// The driver takes millimetres and kilowatts whatever the record holds. In the inch case the
// centre distance of 30 becomes 762 and the travels of 1.5 and 2.5 become 38.1 and 63.5. The
// request uses the application's own conversion functions, since rows are compared exactly and a
// constant rounded by hand could differ in the last digit. The smaller travel goes to
// installationTravel and the larger to takeUpTravel, an Unknown shaft is sent as -1, and a largest
// size of 0 stays 0.
TEST(SavedDesignRoundTripTest, AReopenedNewDriveIsCalculatedAsItWasSaved) {
  const NewCase cases[] = {
      {"millimetres and kilowatts",
       savedNewDrive({.isElectricMotorStandard = false,
                      .driveRSpeed = 1460,
                      .driveNSpeed = 700,
                      .powerLoad = 7.5,
                      .centerDistance = 900,
                      .serviceFactorSynchronousBelt = 1.6,
                      .serviceFactorVBelt = 1.3,
                      .serviceFactorOperatingCondition = "normal",
                      .serviceFactorDriveRId = "",
                      .serviceFactorDriveNId = "",
                      .minCCTravelDistance = 40,
                      .maxCCTravelDistance = 70,
                      .maxDriveRDiameter = 250,
                      .maxDriveNDiameter = 450,
                      .maxDriveRWidth = 120,
                      .maxDriveNWidth = 130,
                      .driveRShaftSize = "Unknown",
                      .driveRShaftUnit = "MilliMeter",
                      .driveNSpeedPositiveTolerance = 2,
                      .driveNSpeedNegativeTolerance = 4,
                      .driveNShaftSize = "Unknown",
                      .driveNShaftUnit = "MilliMeter",
                      .maxDriveWidthUnit = "mm",
                      .maxDriveDiameterUnit = "mm",
                      .cCTravelDistanceUnit = "mm",
                      .centerDistanceUnit = "mm",
                      .powerLoadUnit = "kW"}),
       "Millimetre",
       "Kilowatts",
       {{"drivenShaftSize", "-1"},
        {"driverShaftSize", "-1"},
        {"shaftUnit", "Mm"},
        {"motorStandard", false},
        {"centreDistance", 900},
        {"drivenSpeed", 700},
        {"driverSpeed", 1460},
        {"energyCost", 0.06},
        {"hoursPerWeek", 168},
        {"takeUpTravel", 70},
        {"drivenMaxDiameter", 450},
        {"drivenMaxWidth", 130},
        {"driverMaxDiameter", 250},
        {"driverMaxWidth", 120},
        {"drivenSpeedPlusTolerance", 2},
        {"installationTravel", 40},
        {"drivenSpeedMinusTolerance", 4},
        {"power", 7.5},
        {"syncServiceFactor", 1.6},
        {"vBeltServiceFactor", 1.3},
        {"weeksPerYear", 52}}},
      {"inches and horsepower",
       savedNewDrive({.isElectricMotorStandard = false,
                      .driveRSpeed = 1160,
                      .driveNSpeed = 600,
                      .powerLoad = 10,
                      .centerDistance = 30,
                      .serviceFactorSynchronousBelt = 1.7,
                      .serviceFactorVBelt = 1.4,
                      .serviceFactorOperatingCondition = "normal",
                      .serviceFactorDriveRId = "",
                      .serviceFactorDriveNId = "",
                      .minCCTravelDistance = 1.5,
                      .maxCCTravelDistance = 2.5,
                      .maxDriveRDiameter = 0,
                      .maxDriveNDiameter = 0,
                      .maxDriveRWidth = 0,
                      .maxDriveNWidth = 0,
                      .driveRShaftSize = "Unknown",
                      .driveRShaftUnit = "Inch",
                      .driveNSpeedPositiveTolerance = 3,
                      .driveNSpeedNegativeTolerance = 3,
                      .driveNShaftSize = "Unknown",
                      .driveNShaftUnit = "Inch",
                      .maxDriveWidthUnit = "In",
                      .maxDriveDiameterUnit = "In",
                      .cCTravelDistanceUnit = "In",
                      .centerDistanceUnit = "In",
                      .powerLoadUnit = "Hp"}),
       "Inch",
       "Horsepower",
       {{"drivenShaftSize", "-1"},
        {"driverShaftSize", "-1"},
        {"shaftUnit", "In"},
        {"motorStandard", false},
        {"centreDistance", inchesToMillimetres(30)},
        {"drivenSpeed", 600},
        {"driverSpeed", 1160},
        {"energyCost", 0.06},
        {"hoursPerWeek", 168},
        {"takeUpTravel", inchesToMillimetres(2.5)},
        {"drivenMaxDiameter", 0},
        {"drivenMaxWidth", 0},
        {"driverMaxDiameter", 0},
        {"driverMaxWidth", 0},
        {"drivenSpeedPlusTolerance", 3},
        {"installationTravel", inchesToMillimetres(1.5)},
        {"drivenSpeedMinusTolerance", 3},
        {"power", horsepowerToKilowatts(10)},
        {"syncServiceFactor", 1.7},
        {"vBeltServiceFactor", 1.4},
        {"weeksPerYear", 52}}},
  };
  // The same list, in the same order, feeds both the design's sections and the driver's beltTypes.
  // A type added to only one of them would make the row counts differ.
  const std::vector<std::string> types = {"stNaClassicalB", "stNaWedge5V", "stNaTalvyn8M",
                                          "stNaOstrelPK"};
  for (const NewCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriveHistoryEntity saved;
    saved.driveType = "TWO_PULLEY";
    saved.solutionType = "NEW_DRIVE_DESIGN";
    saved.newDriveDesignData = std::make_shared<NewDriveDesignData>(c.saved);
    saved.energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{168, 52, 0.06});

    Reopened later;
    std::vector<BeltDriveType> sections;
    for (const auto& t : types) sections.push_back(testing::section(t));
    // The session is driven step by step here because Reopened::calculate takes one section only.
    // The check can be fatal, as a test body returns nothing, and it has to come before the
    // calculation that reads the restored state.
    ASSERT_EQ(later.design.setDriveHistoryData(reopened(saved), DriveDesignType::newDriveDesign,
                                               sections, c.dimension, c.power),
              "");
    later.results.calculateDesign(later.design.state());
    ASSERT_TRUE(testing::waitUntil([&] { return !later.results.state().isLoading; }));
    const auto& list = later.results.state().solutionDataList;
    // A missing list must stop the test, because the pointer or optional is dereferenced next.
    ASSERT_TRUE(list);
    // The results show their rows cheapest first; the driver's are in calculation order.
    std::vector<SolutionData> rows = *list;
    json expected = driverRows({{"mode", "new"}, {"beltTypes", types}, {"inputs", c.driverInputs}});
    // The counts are compared before the rows are matched. The matching below starts from the
    // driver's rows, so a surplus row of the application would otherwise go unnoticed.
    ASSERT_EQ(rows.size(), expected.size());
    // The application's rows are put into the driver's order, which lets expectSameRows compare by
    // position as it does for existing drives.
    std::vector<SolutionData> inDriverOrder;
    for (const json& e : expected) {
      for (const SolutionData& r : rows) {
        // Part number, both diameters, bushing and centre distance together identify a row, and
        // the first row that agrees in all five is taken. The remaining figures are left out on
        // purpose of the match, so that a wrong one is reported by name instead of as a missing
        // row.
        if (r.beltPartNumber == e["beltPartNumber"] && r.driveRDiameter == e["driveRDiameter"] &&
            r.driveNDiameter == e["driveNDiameter"] && r.bushing == e["bushing"] &&
            r.centerDistance == e["centerDistance"].get<double>()) {
          inDriverOrder.push_back(r);
          break;
        }
      }
    }
    // A driver row without a partner adds nothing to the list, so the list comes out shorter and
    // the size check in expectSameRows fails.
    expectSameRows(inDriverOrder, expected);
    // A default factor state is enough: the two service factors of a new drive must come from the
    // design itself, or they would not equal the case's values below.
    auto again = *newDriveDesignDataOf(later.design.state(), ServiceFactorState{});
    // The operating condition is copied from the case, so the comparison that follows says nothing
    // about it.
    again.serviceFactorOperatingCondition = c.saved.serviceFactorOperatingCondition;
    // The comparison is with the case as first written, so the unit texts, such as In and Hp, and
    // the unconverted numbers must come back as they were saved. A centre distance of 30 inches
    // has to return as 30, not as 762.
    EXPECT_EQ(again, c.saved);
  }
}

}  // namespace
}  // namespace quorvel

// The Brenzo, Lumeth and Quessar engines over the sample catalogues: pulley details, bushing
// torque check, finished-stock-bore sprockets, the Quessar stock gate and the per-line
// differences of the shared steps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/second_shape_engine.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/float_values.h"
#include "support/test_assets.h"
#include "sync_engine_fixture.h"

namespace quorvane {
namespace {

using test_values::kNaN;
using testing::makeDrive;

// Fixture for the tests below. The sample catalogues are loaded once for the whole suite, while
// the rejection counters and the engine singletons, which gather results, are reset before each
// test so that counts and rows start from nothing.
class SecondShapeEngines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
  static void TearDownTestSuite() { BeltDataProvider::instance().resetForTests(); }
  // Some tests also call this by hand at the top of a case loop, because results and counters
  // would otherwise add up from one case to the next.
  void SetUp() override {
    resetRejectionCounters();
    Brenzo::resetInstance();
    Lumeth::resetInstance();
    Quessar::resetInstance();
  }
};

// A drive ready for the passes and the result row: both pulleys at `speed` rpm carrying `power`
// kW, required service factor 1, a stock length and settled geometry values.
BeltDriveXY passDrive(double d1, double d2, double length, double speed, double power) {
  BeltDriveXY drive = makeDrive(d1, d2, 500, speed, power);
  // QuessarKeepsOnlyStockBelts relies on this 1: it checks that a refused save leaves the value as
  // set here.
  drive.pulleys[1].serviceFactor->y = 1;
  drive.belt.length = length;
  drive.belt.speed = 5;
  drive.belt.isStandardLength = true;
  for (auto& p : drive.pulleys) {
    // TensioningReadsTheModulusPerMillimetre repeats these 180 degree wraps in its own expected
    // input, so a change here has to be made there as well.
    p.arc->angle = 180;
    p.span->length = 400;
  }
  return drive;
}

// Row of the sprocket with `teeth` teeth among its section's rows of the catalogue.
int rowOf(const SyncBeltData& data, const std::string& section, int teeth) {
  // The count runs over the rows of the one section, so the result is an index within that section
  // and not within the whole list. For 8XVP with 30 teeth it is 5, because five 8XVP rows come
  // first.
  int row = 0;
  for (const RecommendedPulleyDiameter& r : data.recommendedPulleyDiameters) {
    if (r.section != section) continue;
    // Tooth counts are text in the catalogue, so the number is compared as plain decimal text; a
    // cell with padding or a leading zero would not match.
    if (r.numberOfTeeth == std::to_string(teeth)) return row;
    ++row;
  }
  // FAIL and the ASSERT macros need a function returning void, so the failure is recorded here
  // without stopping. The caller goes on with row 0 and the test is still reported as failed.
  ADD_FAILURE() << "no " << teeth << "-tooth " << section << " sprocket";
  return 0;
}

// Counts matches that do not overlap, since the search resumes after the whole match. The searched
// text must not be empty: the position would then never move on and the loop would not end.
std::size_t countOf(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos;
       at = text.find(line, at + line.size())) {
    ++n;
  }
  return n;
}

// Inside a run the rating inputs are read once per drive state; a rating right after another
// whose state differs in any one input gives what a read outside a run gives.
TEST_F(SecondShapeEngines, RatingInputsInARunFollowEveryInput) {
  const auto data = BeltDataProvider::instance().getBrenzoData();
  const BeltDriveType& type = BeltDriveType::stNaBrenzo8XVP;
  // Each drive has geometry records of its own.
  auto fresh = [] { return passDrive(56.02, 76.39, 1200, 1450, 5); };
  // Stays unchanged through the test; it supplies both the reference read and the state that is
  // read first inside a run.
  const BeltDriveXY base = fresh();
  // Each entry alters one input of the drive that fresh() builds. The last entry alters nothing
  // and is the control: its read has to equal the reference.
  const std::vector<std::pair<const char*, std::function<void(BeltDriveXY&)>>> changes{
      {"driver speed", [](BeltDriveXY& d) { d.pulleys[0].speed = 2900; }},
      {"driven speed", [](BeltDriveXY& d) { d.pulleys[1].speed = 2900; }},
      {"driver diameter", [](BeltDriveXY& d) { d.pulleys[0].diameter = 40.1; }},
      {"driven diameter", [](BeltDriveXY& d) { d.pulleys[1].diameter = 40.1; }},
      {"driver wrap", [](BeltDriveXY& d) { d.pulleys[0].arc->angle = 30; }},
      {"driven wrap", [](BeltDriveXY& d) { d.pulleys[1].arc->angle = 30; }},
      {"belt length", [](BeltDriveXY& d) { d.belt.length = 4000; }},
      {"nothing", [](BeltDriveXY&) {}},
  };
  auto read = [&](const BeltDriveXY& drive) {
    return secondShapeRatingInputs(drive, *data, type, BrenzoData::belts);
  };
  auto same = [](const SecondShapeRatingInputs& a, const SecondShapeRatingInputs& b) {
    // Comparing bit patterns makes a NaN equal to the same NaN and tells 0.0 from -0.0, so a kept
    // value must be the very value of the plain read and not just a close one.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return bits(a.n) == bits(b.n) && bits(a.d) == bits(b.d) && a.teeth == b.teeth &&
           bits(a.teethCorrection) == bits(b.teethCorrection) &&
           bits(a.lengthCorrection) == bits(b.lengthCorrection);
  };
  const SecondShapeRatingInputs before = read(base);
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    BeltDriveXY changed = fresh();
    change(changed);
    // Read before the run object exists, so this is the plain value that the read inside the run
    // is measured against.
    const SecondShapeRatingInputs alone = read(changed);
    // Guards the test itself: a change that left the inputs as they were could not show whether a
    // stale value had been handed out. Both sides are booleans, so the control entry must match
    // and the others must differ.
    EXPECT_EQ(same(alone, before), std::string(name) == "nothing");
    // The run lasts as long as this object. Declared inside the loop body, it ends before the next
    // case takes its plain read.
    const SectionFigures run(*data, type);
    // The result is dropped on purpose: this read fills the run with the base state, so the next
    // one goes wrong if the changed input is not noticed.
    read(base);
    EXPECT_TRUE(same(read(changed), alone));
  }
}

TEST_F(SecondShapeEngines, PulleyDetailsWithDrawingAndGFactor) {
  const auto data = BeltDataProvider::instance().getBrenzoData();
  BeltDriveXY drive = passDrive(56.02, 76.39, 1200, 1450, 5);
  drive.belt.width = 21;
  PulleyXY& driver = drive.pulleys[0];
  // The row comes from rowOf as an index within 8XVP, and entry 1 is the 21 mm width, which is why
  // the drawing name below ends in 21.
  Brenzo::instance()._processDrive(driver, *data, drive, 1, rowOf(*data, "8XVP", 30),
                                   BeltDriveType::stNaBrenzo8XVP);
  EXPECT_EQ(driver.fit, "1210");
  EXPECT_DOUBLE_EQ(driver.flangeDiameter, 89.2);
  EXPECT_EQ(driver.pulleyDrawing, "BZ-P30-8XVP-21.pdf");
  EXPECT_DOUBLE_EQ(driver.gFactor, 0.0245);
  EXPECT_EQ(driver.dWidth, 28);
  EXPECT_GT(driver.weight, 0);
  EXPECT_GT(drive.belt.cost, 0);  // 1200 mm x 21 mm is a stock belt

  // Applied to a pulley already filled from the catalogue, to show that the old values are
  // overwritten. The belt cost of the drive is cleared too, although the call is made for one
  // pulley.
  Brenzo::instance()._setDefaultDriveValues(driver, drive);
  EXPECT_EQ(driver.fit, "N/A");
  EXPECT_EQ(driver.pulleyDrawing, "");
  EXPECT_EQ(driver.gFactor, 999);
  // NaN is unequal to itself, so an equality check could not confirm this value.
  EXPECT_TRUE(std::isnan(driver.flangeDiameter));
  EXPECT_EQ(drive.belt.cost, 0);
}

TEST_F(SecondShapeEngines, WeightColumnsByLine) {
  // Brenzo and Lumeth read "Weight[Kg]", Quessar "Weight [Kg]".
  SyncBeltData brenzo = *BeltDataProvider::instance().getBrenzoData();
  // Both catalogues are copied because the provider hands out shared constant data; the edits
  // below must not reach it.
  SyncBeltData quessar = *BeltDataProvider::instance().getQuessarData();
  for (auto* data : {&brenzo, &quessar}) {
    for (auto& row : data->recommendedPulleyDiameters) {
      // Refilling to the old size keeps the lists long enough for the entry asked for. The two
      // values tell the columns apart: a weight of 1.5 was read from the first and 2.5 from the
      // second.
      row.weightA.assign(row.weightA.size(), "1.5");
      row.weightB.assign(row.weightB.size(), "2.5");
    }
  }
  BeltDriveXY drive = passDrive(56.02, 76.39, 1200, 1450, 5);
  drive.belt.width = 21;
  Brenzo::instance()._processDrive(drive.pulleys[0], brenzo, drive, 0, 0,
                                   BeltDriveType::stNaBrenzo8XVP);
  EXPECT_EQ(drive.pulleys[0].weight, 1.5);
  drive.belt.width = 16;
  Quessar::instance()._processDrive(drive.pulleys[0], quessar, drive, 1, rowOf(quessar, "8M", 24),
                                    BeltDriveType::stNaQuessar8M);
  EXPECT_EQ(drive.pulleys[0].weight, 2.5);
  // Quessar prices sprockets from "Costs [$]" and never writes a flange diameter.
  drive.pulleys[0].flangeDiameter = 7;
  Quessar::instance()._processDrive(drive.pulleys[0], quessar, drive, 1, rowOf(quessar, "8M", 24),
                                    BeltDriveType::stNaQuessar8M);
  // The 7 set before the call is a marker; it survives because the Quessar step leaves the field
  // alone.
  EXPECT_EQ(drive.pulleys[0].flangeDiameter, 7);
  EXPECT_NE(drive.pulleys[0].pCosts, 0);
  EXPECT_LT(drive.pulleys[0].pCosts, 40);
}

TEST_F(SecondShapeEngines, ShortListColumnIsACatalogueError) {
  // The edits are plain function pointers, which works because the lambdas capture nothing. The
  // column text doubles as what the error message must contain.
  struct Case {
    const char* column;
    void (*edit)(RecommendedPulleyDiameter&);
    bool fails;
  };
  // The calls below ask for entry 3, so lists cut to 2, 1 or 3 entries all end before it; even
  // three entries reach just index 2. Emptiness is judged by column: an empty SAP list is an
  // error, while empty drawing and G-Factor lists are accepted. G-Factor is listed twice to show
  // both outcomes.
  const Case cases[] = {
      {"Weight[Kg]", [](RecommendedPulleyDiameter& r) { r.weightA.resize(2); }, true},
      {"G-Factor", [](RecommendedPulleyDiameter& r) { r.gFactor.resize(1); }, true},
      {"List Price (USD)", [](RecommendedPulleyDiameter& r) { r.listPrice.resize(3); }, true},
      {"SAP", [](RecommendedPulleyDiameter& r) { r.sap.clear(); }, true},
      // An empty list is the documented "nothing known": "" or 0.
      {"PDF-Drawings", [](RecommendedPulleyDiameter& r) { r.pdfDrawings.clear(); }, false},
      {"G-Factor", [](RecommendedPulleyDiameter& r) { r.gFactor.clear(); }, false},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so that the edits do not pile up and the error can come from just
    // one column.
    SyncBeltData data = *BeltDataProvider::instance().getBrenzoData();
    c.edit(data.recommendedPulleyDiameters.at(0));
    BeltDriveXY drive = passDrive(56.02, 76.39, 1200, 1450, 5);
    drive.belt.width = 62;
    PulleyXY& pulley = drive.pulleys[0];
    if (!c.fails) {
      Brenzo::instance()._processDrive(pulley, data, drive, 3, 0, BeltDriveType::stNaBrenzo8XVP);
      // Works in both directions: the drawing is blank when its own list is empty, and an empty
      // G-Factor list must not blank it.
      EXPECT_EQ(pulley.pulleyDrawing.empty(), std::string(c.column) == "PDF-Drawings");
      if (std::string(c.column) == "G-Factor") {
        EXPECT_EQ(pulley.gFactor, 0);
      }
      continue;
    }
    try {
      Brenzo::instance()._processDrive(pulley, data, drive, 3, 0, BeltDriveType::stNaBrenzo8XVP);
      // Reached when the call returns without throwing. The message is checked for section and
      // column because those two lead a maintainer to the bad catalogue cell.
      ADD_FAILURE() << c.column << ": no error";
    } catch (const CatalogueLookupError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("8XVP"), std::string::npos) << message;
      EXPECT_NE(message.find(c.column), std::string::npos) << message;
    }
  }
}

// Inside a run a pulley place is read once and kept; what it gives is what the plain read
// outside a run gives, place by place, and a place that fails or reads only in part (a short
// list of the hole system the pulley does not use) behaves as the plain read does.
TEST_F(SecondShapeEngines, PulleyPlacesKeptInARunEqualThePlainReads) {
  SyncBeltData data = *BeltDataProvider::instance().getBrenzoData();
  // One entry is left in the SAE list of row 0, so the SAE read at entry 3 fails, while metric
  // reads of the same row succeed.
  data.recommendedPulleyDiameters.at(0).minHoleSAE.resize(1);
  const BeltDriveType& type = BeltDriveType::stNaBrenzo8XVP;
  struct Place {
    int row;
    int column;
    TShaftType shaft;
  };
  // The places overlap on purpose. The first and fifth share row and entry and differ in the hole
  // system, as do the third and last; the fourth and last share row and hole system and differ in
  // the entry. Keeping a place under too few of these three values would hand out the wrong
  // figures.
  const Place places[] = {{0, 3, TShaftType::stMetric}, {0, 1, TShaftType::stMetric},
                          {5, 2, TShaftType::stSAE},    {5, 1, TShaftType::stMetric},
                          {0, 3, TShaftType::stSAE},    {5, 2, TShaftType::stMetric}};
  struct Read {
    std::string fit, sap, drawing, error;
    std::vector<double> figures;
    // The figures are compared with plain double equality, so a NaN among them would make two
    // matching reads count as different.
    bool operator==(const Read&) const = default;
  };
  // Builds a new drive per read, so nothing carries over from the place before. The fields are
  // collected after the catch, which means that a failed read is compared by its message and also
  // by whatever had been written to the pulley before the error.
  auto read = [&](const Place& place) {
    BeltDriveXY drive = passDrive(56.02, 76.39, 1200, 1450, 5);
    drive.belt.width = 21;
    PulleyXY& pulley = drive.pulleys[0];
    pulley.shaftType = place.shaft;
    Read r;
    try {
      Brenzo::instance()._processDrive(pulley, data, drive, place.column, place.row, type);
    } catch (const CatalogueLookupError& e) {
      r.error = e.what();
    }
    r.fit = pulley.fit;
    r.sap = pulley.sap;
    r.drawing = pulley.pulleyDrawing;
    r.figures = {pulley.flangeDiameter, pulley.weight, pulley.minHole, pulley.maxHole,
                 pulley.dWidth,         pulley.pCosts, pulley.gFactor, drive.belt.cost};
    return r;
  };
  // These reads have to be finished before the run below is opened, or they would no longer be
  // plain.
  std::vector<Read> plain;
  for (const Place& place : places) plain.push_back(read(place));
  EXPECT_NE(plain[0].fit, "");
  // Without a difference between these places, handing out one for the other would go unseen in
  // the loop below.
  EXPECT_NE(plain[0].figures, plain[1].figures);  // the columns differ
  EXPECT_NE(plain[3].figures, plain[5].figures);
  EXPECT_EQ(plain[0].error, "");  // metric: the short SAE list is not read
  EXPECT_NE(plain[4].error, "");
  const SectionFigures run(data, type);
  // The first pass reads the places into the run and the second meets them already kept. The
  // failing place is read twice as well and must give the same error both times.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(places); ++i) {
      SCOPED_TRACE(::testing::Message() << "pass " << pass << ", place " << i);
      EXPECT_EQ(read(places[i]), plain[i]);
    }
  }
}

// Brenzo 8XVP: driver row 0 (22 teeth, bush 1008, G 0.0085), driven row 5 (30 teeth, bush 1210,
// G 0.0245); width 21 sits at entry 1 of both rows.
struct BushingCase {
  // Expected outcome of one pulley pair. The counts per pulley serve both tests below, while
  // `both` is compared in the manual pass; the standard passes expect 0 there.
  const char* name;
  double driverSpeed, drivenSpeed, power;
  bool strict;
  std::size_t rows;
  int driverRejections, drivenRejections, both;
};

// A bushing carries the power when its G factor times the speed is at least that power. At 3000
// rpm the driver carries 0.0085 * 3000 = 25.5 kW, at 500 rpm just 4.25 kW; the driven pulley
// carries 73.5 and 12.25 kW. So 10 kW at 500 rpm fails the driver alone, 30 kW fails both, and 20
// kW with a driver at 3000 and a driven pulley at 500 rpm fails the driven one. Meeting the limit
// exactly at 8.5 kW passes.
const BushingCase kBushingCases[] = {
    {"both carry it", 3000, 3000, 10, true, 1, 0, 0, 0},
    {"driver weak", 500, 500, 10, true, 0, 1, 0, 0},
    {"both weak", 500, 500, 30, true, 0, 1, 0, 1},
    {"driven weak", 3000, 500, 20, true, 0, 0, 1, 0},
    {"equal passes", 1000, 1000, 0.0085 * 1000, true, 1, 0, 0, 0},
    {"not strict", 500, 500, 30, false, 1, 0, 0, 0},
};

// passDrive gives both pulleys the same speed, so the two speeds of the case are written
// afterwards.
BeltDriveXY bushingDrive(const BushingCase& c) {
  BeltDriveXY drive = passDrive(56.02, 76.39, 1200, 1, c.power);
  drive.pulleys[0].speed = c.driverSpeed;
  drive.pulleys[1].speed = c.drivenSpeed;
  drive.belt.width = 21;
  return drive;
}

TEST_F(SecondShapeEngines, BushingCheckInTheStandardPasses) {
  const BeltDriveType& type = BeltDriveType::stNaBrenzo8XVP;
  const auto data = BeltDataProvider::instance().getBrenzoData();
  const std::vector<double> widths{12, 21, 36, 62};
  for (const BushingCase& c : kBushingCases) {
    // Resets counters and engines for this case. The engine reference below is taken after it, so
    // that it names the instance the reset left in place.
    SetUp();
    Brenzo& engine = Brenzo::instance();
    BeltDriveXY drive = bushingDrive(c);
    ResultTask task;
    // Rates the belt at its 21 mm width first. The task then asks for exactly that rating, so the
    // power margin does not reject the candidate and the bushings decide.
    engine.powerRatingCalculation(drive, type);
    task.power = drive.belt.ratedPower;  // margin 0
    // Index 1 in both width lists is 21 mm, the width the belt was just rated at. Rows 0 and 5 are
    // the sprockets whose G factors the cases are worked out for.
    engine.microOptimizationUnderBelting(widths, widths, 1, 1, task, drive, *data, 0,
                                         rowOf(*data, "8XVP", 30), type, c.strict);
    EXPECT_EQ(engine.results.size(), c.rows) << c.name;
    EXPECT_EQ(driveRBushingCount, c.driverRejections) << c.name;
    // The passes stop at the driver: the driven bushing is judged only after it.
    EXPECT_EQ(driveNBushingCount, c.driverRejections ? 0 : c.drivenRejections) << c.name;
    EXPECT_EQ(bothBushingsCount, 0) << c.name;
    // A candidate stopped at the driver adds one to the total, however weak its driven bushing is.
    EXPECT_EQ(totalRejectedCount, c.driverRejections ? 1 : c.drivenRejections) << c.name;
  }
}

TEST_F(SecondShapeEngines, BushingCheckInTheManualPass) {
  const BeltDriveType& type = BeltDriveType::stNaBrenzo8XVP;
  const auto data = BeltDataProvider::instance().getBrenzoData();
  for (const BushingCase& c : kBushingCases) {
    SetUp();
    Brenzo& engine = Brenzo::instance();
    BeltDriveXY drive = bushingDrive(c);
    // The manual pass gets its belt as a chosen one; the width stays at the 21 mm set by
    // bushingDrive.
    drive.belt.beltType = TBeltType::btManual;
    ResultTask task;
    engine.powerRatingCalculation(drive, type);
    task.power = drive.belt.ratedPower;
    engine.microOptimization02(task, drive, *data, 0, rowOf(*data, "8XVP", 30), 0.0, type,
                               c.strict);
    EXPECT_EQ(engine.results.size(), c.rows) << c.name;
    EXPECT_EQ(driveRBushingCount, c.driverRejections) << c.name;
    // Here both bushings are judged before the candidate is counted. With both weak, the expected
    // counts are driver 1, driven 0 and both 1, so the driven count stands for pairs where the
    // driven bushing alone fails.
    EXPECT_EQ(driveNBushingCount, c.drivenRejections) << c.name;
    EXPECT_EQ(bothBushingsCount, c.both) << c.name;
    // Each rejected candidate counts once in the total.
    EXPECT_EQ(totalRejectedCount, c.driverRejections + c.drivenRejections) << c.name;
  }
}

TEST_F(SecondShapeEngines, ManualPassPlaceholderPulleySetsNoBushingLimit) {
  const BeltDriveType& type = BeltDriveType::stNaBrenzo8XVP;
  const auto data = BeltDataProvider::instance().getBrenzoData();
  BeltDriveXY drive = passDrive(56.02, 77, 1200, 3000, 10);
  // Marks the driven pulley as not from the catalogue. Its bushing then shows as N/A in the
  // result, although the call below still passes the row of a 24-tooth sprocket.
  drive.pulleys[1].isStandard = false;
  // At 1 rpm a G factor of 0.0245 would carry 0.0245 kW against the 10 kW asked for, so a
  // catalogue bushing taken by mistake would show up as a rejection.
  drive.pulleys[1].speed = 1;  // would fail any real bushing
  drive.belt.width = 21;
  drive.belt.beltType = TBeltType::btManual;
  ResultTask task;
  task.power = 10;
  Brenzo::instance().microOptimization02(task, drive, *data, 0, rowOf(*data, "8XVP", 24), 0.0, type,
                                         true);
  // Stops the test when no row was saved, since the next line reads the first one.
  ASSERT_EQ(Brenzo::instance().results.size(), 1u);
  EXPECT_EQ(Brenzo::instance().results[0].bushing, "1008/N/A");
  EXPECT_EQ(totalRejectedCount, 0);
}

TEST_F(SecondShapeEngines, QuessarFinishedStockBores) {
  const auto data = BeltDataProvider::instance().getQuessarData();
  // `calls` is how often the shaft check must report a problem. Counting instead of noting yes or
  // no also catches a shaft reported twice.
  struct Case {
    const BeltDriveType* type;
    int teeth, entry;
    TShaftType shaft;
    const char* size;
    int calls;
  };
  // Inch sizes are matched in millimetres: 7/8 is 22.225 and 1 3/8 is 34.925, both stock bores. 1
  // 1/4 is 31.75, between two stock bores, and 1 1/2 is 38.1, above the largest. A size of -1
  // stands for no shaft given and is not reported. The accepted bores belong to the entry and not
  // just to the tooth count, as the 14M cases with entries 1 and 3 show.
  const Case cases[] = {
      // 8M 24 teeth, 16 mm FSB: stock bores 22.225, 28.575, 34.925.
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stSAE, "1 3/8", 0},
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stSAE, "7/8", 0},
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stSAE, "1 1/4", 1},  // in range, no stock
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stSAE, "1 1/2", 1},  // out of range: once
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stSAE, "-1", 0},
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stMetric, "25", 1},
      {&BeltDriveType::stNaQuessar8M, 24, 0, TShaftType::stMetric, "-1", 0},
      {&BeltDriveType::stNaQuessar8M, 24, 1, TShaftType::stSAE, "1", 0},  // bushed: no bore table
      // 14M 30 teeth: 52.5 mm and 70 mm FSB.
      {&BeltDriveType::stNaQuessar14M, 30, 1, TShaftType::stSAE, "2 1/8", 0},
      {&BeltDriveType::stNaQuessar14M, 30, 1, TShaftType::stSAE, "2 3/8", 0},
      {&BeltDriveType::stNaQuessar14M, 30, 1, TShaftType::stSAE, "2", 1},
      {&BeltDriveType::stNaQuessar14M, 30, 3, TShaftType::stSAE, "2 7/8", 0},
      {&BeltDriveType::stNaQuessar14M, 30, 3, TShaftType::stSAE, "2 1/2", 1},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = passDrive(61.12, 91.67, 1200, 1450, 5);
    PulleyXY& pulley = drive.pulleys[0];
    pulley.shaftType = c.shaft;
    pulley.shaftSize = c.size;
    const int row = rowOf(*data, c.type->shortName, c.teeth);
    // Has to come before the check, so that the pulley carries the fit and hole limits of this
    // entry when its shaft is judged.
    Quessar::instance()._processDrive(pulley, *data, drive, c.entry, row, *c.type);
    int calls = 0;
    Quessar::instance().validateShaftSize(drive, 0, row, c.entry, c.type->shortName,
                                          [&] { ++calls; });
    EXPECT_EQ(calls, c.calls) << c.type->shortName << " entry " << c.entry << " " << c.size;
  }
}

TEST_F(SecondShapeEngines, QuessarMetricFinishedBoreRuleInTheManualPass) {
  // 8M, 16 mm: 24 teeth offer an FSB and a bushed entry, 36 teeth one bushed entry.
  const BeltDriveType& type = BeltDriveType::stNaQuessar8M;
  const auto data = BeltDataProvider::instance().getQuessarData();
  // `bushings` lists the driver/driven pairs in the order in which the pass must save them.
  struct Case {
    const char* name;
    int driverTeeth, drivenTeeth;
    TShaftType shaft;
    const char* driverShaft;
    const char* drivenShaft;
    std::vector<std::string> bushings;
  };
  // Two driver entries with one driven entry give two rows. A metric shaft on the finished-bore
  // driver leaves none, so the bushed 1008 entry after it is not tried either. On the driven side
  // the same shaft drops just that entry and 1610/1008 remains.
  const Case cases[] = {
      {"no shaft size", 24, 36, TShaftType::stMetric, "-1", "-1", {"FSB/1610", "1008/1610"}},
      {"metric FSB driver ends the pass", 24, 36, TShaftType::stMetric, "25", "-1", {}},
      {"inch shafts are not concerned",
       24,
       36,
       TShaftType::stSAE,
       "1",
       "1",
       {"FSB/1610", "1008/1610"}},
      {"metric FSB driven entry skipped", 36, 24, TShaftType::stMetric, "-1", "25", {"1610/1008"}},
  };
  for (const Case& c : cases) {
    SetUp();
    BeltDriveXY drive = passDrive(61.12, 91.67, 1200, 1450, 1);
    drive.belt.width = 16;
    drive.belt.beltType = TBeltType::btManual;
    for (auto& p : drive.pulleys) p.shaftType = c.shaft;
    drive.pulleys[0].shaftSize = c.driverShaft;
    drive.pulleys[1].shaftSize = c.drivenShaft;
    ResultTask task;
    // Asked and rated power are equal, which keeps the power margin from affecting which pairs are
    // saved.
    task.power = 1;
    drive.belt.ratedPower = 1;
    Quessar::instance().microOptimization02(task, drive, *data, rowOf(*data, "8M", c.driverTeeth),
                                            rowOf(*data, "8M", c.drivenTeeth), 0.0, type, true);
    const auto& rows = Quessar::instance().results;
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(rows.size(), c.bushings.size()) << c.name;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].bushing, c.bushings[i]);
    // Pairs left out by the metric bore rule are not entered in the rejection total.
    EXPECT_EQ(totalRejectedCount, 0) << c.name;
  }
}

TEST_F(SecondShapeEngines, QuessarKeepsOnlyStockBelts) {
  const BeltDriveType& type = BeltDriveType::stNaQuessar8M;
  struct Case {
    double length, width;
    bool saved;
  };
  // The length has some play and the width has none to speak of: 1200.8 mm still counts as the
  // 1200 mm belt and 1202 mm does not, while a width of 16.5 mm is refused although 16 mm is
  // stocked.
  const Case cases[] = {
      {1200, 16, true},  {1200.8, 48, true},  {1202, 16, false},
      {1200, 20, false}, {1200, 16.5, false},
  };
  for (const Case& c : cases) {
    SetUp();
    BeltDriveXY drive = passDrive(61.12, 91.67, c.length, 1450, 5);
    drive.belt.width = c.width;
    drive.belt.ratedPower = 5;
    // An impossible cost used as a marker, to show whether a refused save wrote to the drive.
    drive.driveCost = -7;
    ResultTask task;
    task.power = 5;
    Quessar::instance().saveResult(task, drive, type);
    EXPECT_EQ(Quessar::instance().results.size(), c.saved ? 1u : 0u) << c.length << " " << c.width;
    if (!c.saved) {
      // A refused belt must leave the drive as it was, so the stock check has to come before
      // saveResult changes cost or service factor.
      EXPECT_EQ(drive.driveCost, -7);
      EXPECT_EQ(drive.pulleys[1].serviceFactor->y, 1);
    }
  }
}

// The per-line points of the result row: names, designations, the new-belt tension factor, the
// "Silver!" line, the flange line and whether the flange pair is replaced.
TEST_F(SecondShapeEngines, ResultRowPerLine) {
  // `flangeLine` stands for two expectations: whether the flange warning appears and whether the
  // saved flange pair is the current one.
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    double length, width;
    const char* name;
    const char* designation;
    double newBeltFactor;
    bool silver;
    bool flangeLine;
  };
  // The engine pointers are taken once, before the loop. The loop therefore clears the results by
  // hand and does not call SetUp, which resets the instances behind these pointers.
  const Case cases[] = {
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo8XVP, 1200, 21, "Brenzo", "8XVP 1200 21", 1.4,
       false, true},
      {&Lumeth::instance(), &BeltDriveType::stNaLumethC14M, 1400, 37, "Tarvex Carbon",
       "NWK14M 1400 37", 1.25, false, true},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar8M, 1200, 48, "ardix Nerolan\u2122",
       "S-1200", 1.4, true, false},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar14M, 1400, 52.5, "ardix Nerolan\u2122",
       "G-1400", 1.4, false, false},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = passDrive(100, 150, c.length, 1450, 5);
    drive.belt.width = c.width;
    drive.belt.ratedPower = 6;
    drive.pulleys[0].flanged = true;
    drive.pulleys[1].flanged = true;
    ResultTask task;
    task.power = 5;
    SynchronousEngine& engine = *c.engine;
    engine.results.clear();
    // The start pair is the opposite of the flags set on the pulleys, so the saved row reveals
    // which of the two it was filled from.
    engine.flangedAtStart = Tuple2<bool, bool>{false, false};
    engine.saveResult(task, drive, *c.type);
    ASSERT_EQ(engine.results.size(), 1u) << c.name;
    const SolutionData& row = engine.results[0];
    EXPECT_EQ(row.beltTypeName, c.name);
    EXPECT_EQ(row.beltPartNumber, c.designation);
    // The ratio of the two tensions isolates the new-belt factor from the loads that go into both.
    EXPECT_NEAR(drive.belt.maxInstallationTension / drive.belt.installationTension, c.newBeltFactor,
                1e-12);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // warnings begin with the line.
    EXPECT_EQ(row.warnings.rfind("Silver!\n", 0) == 0, c.silver) << c.name;
    // Both pulleys are flanged here, yet the line must appear once and not once per pulley.
    EXPECT_EQ(countOf(row.warnings, "Check if pulley has a flange.\n"), c.flangeLine ? 1u : 0u);
    // Brenzo and Lumeth take the flags of the row just saved; Quessar keeps the start pair.
    EXPECT_EQ(row.flangedPulleys, (Tuple2<bool, bool>{c.flangeLine, c.flangeLine})) << c.name;
    EXPECT_FALSE(std::isnan(row.noiseLevel));
  }
}

TEST_F(SecondShapeEngines, NoiseOnlyForTheLinesOwnTypes) {
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    bool writes;
  };
  // Each engine gets one type of its own and one of another line; the second must be passed over
  // without an error.
  const Case cases[] = {
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo14XVP, true},
      {&Brenzo::instance(), &BeltDriveType::stNaLumethC8M, false},
      {&Lumeth::instance(), &BeltDriveType::stNaLumethC8M, true},
      {&Lumeth::instance(), &BeltDriveType::stNaQuessar8M, false},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar14M, true},
      {&Quessar::instance(), &BeltDriveType::stNaBrenzo8XVP, false},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = passDrive(100, 150, 1200, 1450, 5);
    drive.belt.width = 36;
    drive.belt.speed = 10;
    // A noise level the calculation would not give, so a value still at -3 means that nothing was
    // written.
    drive.belt.noise = -3;
    c.engine->noiseCalculation(*c.type, drive);
    EXPECT_EQ(drive.belt.noise != -3, c.writes) << c.type->shortName;
  }
}

TEST_F(SecondShapeEngines, FirstPassSlackOffColumnPerLine) {
  // All-flanged column 29 mm, plain column 5 mm: a centre distance 10 mm above half the
  // outside diameter sum passes only where the plain column is read.
  CentreDistanceAllowance allowance;
  allowance.minSlackOff = "5";
  allowance.minSlackOffAllFlanged = "29";
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    int rejections;
  };
  // Half the outside diameters plus the slack gives the least centre distance. With the
  // all-flanged column that is 490 + 29 = 519 mm, more than the 500 mm offered, so Brenzo rejects;
  // with the plain column it is 490 + 5 = 495 mm, so Quessar accepts.
  const Case cases[] = {
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo8XVP, 1},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar8M, 0},
  };
  for (const Case& c : cases) {
    resetRejectionCounters();
    BeltDriveXY drive = passDrive(100, 100, 1200, 1450, 5);
    drive.belt.beltType = TBeltType::btOptimal;
    // Neither pulley is from the catalogue, which is why the calls below pass empty width lists
    // and -1 for both rows.
    drive.pulleys[0].isStandard = false;
    drive.pulleys[1].isStandard = false;
    ResultTask task;
    task.power = 5;
    task.outsideDiameterSum = 980;  // half: 490, centre distance 500
    task.centreDistanceAllowance = allowance;
    task.bestWidth = 1e10;
    c.engine->initialMicroOptimization({}, {}, -1, -1, task, drive, Point{500, 0}, *c.type, false);
    // The counter is not reset between the two calls, so the expected figure covers the pair: one
    // rejection for Brenzo, not two.
    c.engine->initialMicroOptimization({}, {}, -1, -1, task, drive, Point{500, 0}, *c.type, true);
    EXPECT_EQ(minCenterDistanceCount, c.rejections) << c.type->shortName;
  }
}

// Drive of two pulleys of `teeth` and twice as many teeth on an 8 or 14 mm pitch, 1750 rpm driver.
BeltDriveXY shapeRatingDrive(double pitch, int teeth, double length) {
  // Pitch diameter from the tooth count: 30 teeth on 8 mm pitch give 240 / pi = 76.39 mm, the
  // figure used for the 30-tooth sprocket in the tests above.
  const double d1 = teeth * pitch / SyncEngineMath::kPi;
  BeltDriveXY drive = passDrive(d1, 2 * d1, length, 1750, 10);
  // The driven pulley has twice the teeth, so it turns at half of 1750 rpm.
  drive.pulleys[1].speed = 875;
  // Belt speed in m/s from mm and rpm, as 19098.6 is 60000 / pi. For 30 teeth on 8 mm pitch this
  // gives 7 m/s and replaces the fixed 5 from passDrive.
  drive.belt.speed = 1750 * d1 / 19098.6;
  // The smaller pulley gets the smaller wrap, and the two angles add up to 360 degrees.
  drive.pulleys[0].arc->angle = 170;
  drive.pulleys[1].arc->angle = 190;
  return drive;
}

TEST_F(SecondShapeEngines, RatingsOverTheSampleSections) {
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    // Pointer to the provider's getter, so that one loop can fetch the catalogue belonging to each
    // engine.
    std::shared_ptr<const SyncBeltData> (BeltDataProvider::*data)() const;
    double pitch, referenceWidth;
    double low, high;  // plausible rating of the reference width at 1750 rpm, 30 teeth, kW
  };
  const Case cases[] = {
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo8XVP, &BeltDataProvider::getBrenzoData, 8, 12,
       3, 12},
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo14XVP, &BeltDataProvider::getBrenzoData, 14,
       20, 12, 45},
      {&Lumeth::instance(), &BeltDriveType::stNaLumethC8M, &BeltDataProvider::getLumethData, 8, 12,
       3, 12},
      {&Lumeth::instance(), &BeltDriveType::stNaLumethC14M, &BeltDataProvider::getLumethData, 14,
       20, 12, 45},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar8M, &BeltDataProvider::getQuessarData, 8,
       16, 3, 12},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar14M, &BeltDataProvider::getQuessarData, 14,
       35, 12, 45},
  };
  for (const Case& c : cases) {
    const auto data = (BeltDataProvider::instance().*c.data)();
    // The reference width rates the corrected rating; the theoretical width is its inverse.
    BeltDriveXY drive = shapeRatingDrive(c.pitch, 30, 2000);
    // The rating depends on the belt width, so the width is set before the call.
    drive.belt.width = c.referenceWidth;
    c.engine->powerRatingCalculation(drive, *c.type);
    const double rating = drive.belt.ratedPower;
    EXPECT_GT(rating, c.low) << c.type->shortName;
    EXPECT_LT(rating, c.high) << c.type->shortName;
    // Feeds the rating back as the power to transmit; solving for the width must then return the
    // reference width, compared here without tolerance.
    drive.belt.designPower = rating;
    ASSERT_TRUE(c.engine->theoreticalCalculation(drive, drive.belt, *data, *c.type));
    EXPECT_EQ(drive.belt.theoreticalWidth, c.referenceWidth) << c.type->shortName;
    // Repeats the round trip away from the reference width: find the width for 7.5 kW, rate the
    // belt at that width and expect 7.5 kW again. Small and large sprockets are included, so the
    // corrections must cancel in both directions. The tolerance allows for rounding.
    for (int teeth : {22, 30, 48, 90}) {
      BeltDriveXY other = shapeRatingDrive(c.pitch, teeth, 1200);
      other.belt.designPower = 7.5;
      ASSERT_TRUE(c.engine->theoreticalCalculation(other, other.belt, *data, *c.type));
      other.belt.width = other.belt.theoreticalWidth;
      c.engine->powerRatingCalculation(other, *c.type);
      EXPECT_NEAR(other.belt.ratedPower, 7.5, 1e-9) << c.type->shortName << " " << teeth;
    }
    // A type of another line is not rated.
    BeltDriveXY foreign = shapeRatingDrive(c.pitch, 30, 2000);
    // Negative markers that must survive, which shows that a type of another line ends both
    // calculations before they write a result.
    foreign.belt.ratedPower = -5;
    foreign.belt.theoreticalWidth = -5;
    c.engine->powerRatingCalculation(foreign, BeltDriveType::stNaTalvyn8M);
    EXPECT_EQ(foreign.belt.ratedPower, -5);
    EXPECT_FALSE(c.engine->theoreticalCalculation(foreign, foreign.belt, *data,
                                                  BeltDriveType::stNaTalvyn8M));
    EXPECT_EQ(foreign.belt.theoreticalWidth, -5);
  }
}

TEST_F(SecondShapeEngines, BrenzoCentrifugalPullAboveTheRatingFailsTheWidth) {
  const auto data = BeltDataProvider::instance().getBrenzoData();
  BeltDriveXY drive = shapeRatingDrive(8, 30, 2000);
  drive.belt.speed = 400;  // centrifugal tension far above the permissible pull
  drive.belt.width = 12;
  drive.belt.designPower = 5;
  // A marker: when no width can be computed, the call returns false and must leave the earlier
  // width in place.
  drive.belt.theoreticalWidth = 3;
  EXPECT_FALSE(Brenzo::instance().theoreticalCalculation(drive, drive.belt, *data,
                                                         BeltDriveType::stNaBrenzo8XVP));
  EXPECT_EQ(drive.belt.theoreticalWidth, 3);
  Brenzo::instance().powerRatingCalculation(drive, BeltDriveType::stNaBrenzo8XVP);
  // The rating is not cut off at 0. A negative figure is the sign that the centrifugal pull
  // exceeds what the belt may carry.
  EXPECT_LT(drive.belt.ratedPower, 0);
}

TEST_F(SecondShapeEngines, RatingCatalogueGaps) {
  // No rating row: every constant reads 0 and no width can be computed; a coefficient list
  // without entries is a catalogue error.
  SyncBeltData noRow = *BeltDataProvider::instance().getLumethData();
  // Contrasts two gaps in the catalogue: with the rating rows gone the calculation reports false,
  // while a row that is present but has an empty coefficient list makes it throw.
  noRow.powerRatingConstants.clear();
  BeltDriveXY drive = shapeRatingDrive(8, 30, 2000);
  drive.belt.designPower = 5;
  EXPECT_FALSE(Lumeth::instance().theoreticalCalculation(drive, drive.belt, noRow,
                                                         BeltDriveType::stNaLumethC8M));
  SyncBeltData emptyList = *BeltDataProvider::instance().getQuessarData();
  // Works on a copy of the catalogue, so the emptied list does not affect later tests.
  emptyList.powerRatingConstants.at(0).d.clear();
  EXPECT_THROW(Quessar::instance().theoreticalCalculation(drive, drive.belt, emptyList,
                                                          BeltDriveType::stNaQuessar8M),
               CatalogueLookupError);
}

TEST_F(SecondShapeEngines, TensioningReadsTheModulusPerMillimetre) {
  struct Case {
    SynchronousEngine* engine;
    const BeltDriveType* type;
    std::shared_ptr<const SyncBeltData> (BeltDataProvider::*data)() const;
    double newBeltFactor;
  };
  const Case cases[] = {
      {&Brenzo::instance(), &BeltDriveType::stNaBrenzo8XVP, &BeltDataProvider::getBrenzoData, 1.4},
      {&Lumeth::instance(), &BeltDriveType::stNaLumethC14M, &BeltDataProvider::getLumethData, 1.25},
      {&Quessar::instance(), &BeltDriveType::stNaQuessar8M, &BeltDataProvider::getQuessarData, 1.4},
  };
  for (const Case& c : cases) {
    const auto data = (BeltDataProvider::instance().*c.data)();
    BeltDriveXY drive = passDrive(100, 150, 1600, 1450, 5);
    drive.belt.width = 36;
    drive.belt.speed = 7.6;
    drive.belt.ratedPower = 6;
    drive.pulleys[0].span->length = 500;
    drive.pulleys[1].span->length = 500;
    ResultTask task;
    task.power = 5;
    c.engine->tensioning(*c.type, drive, task, *data);
    // The expected values come from the shared tensioning formula, filled in by hand. The test
    // thus checks which inputs the engine picks, not the formula itself, and a change to the drive
    // above must be repeated here.
    SyncEngineMath::TensioningInput in;
    in.power = 5;
    in.ratedPower = 6;
    in.ratedPowerInPull = true;
    in.beltSpeed = 7.6;
    in.width = 36;
    in.length = 1600;
    const auto* row = SectionRows::first(data->basicSectionData, c.type->shortName);
    ASSERT_NE(row, nullptr);
    in.mass = parseLenient(row->massPerWidthAndLength);
    // Names the catalogue column the engine has to use; a modulus taken from another column would
    // change the span figures compared below.
    in.modulus = parseLenient(row->beltModulusFactorPerMm);
    in.newBeltFactor = c.newBeltFactor;
    in.wrapAngles = {180, 180};
    in.spanLengths = {500, 500};
    const SyncEngineMath::TensioningResult expected = SyncEngineMath::tensioning(in);
    EXPECT_DOUBLE_EQ(drive.pulleys[0].span->uf, expected.spans[0].uf) << c.type->shortName;
    EXPECT_DOUBLE_EQ(drive.pulleys[0].span->nf, expected.spans[0].nf) << c.type->shortName;
    EXPECT_DOUBLE_EQ(drive.belt.maxInstallationTension, expected.maxInstallationTension);
  }
}

}  // namespace
}  // namespace quorvane

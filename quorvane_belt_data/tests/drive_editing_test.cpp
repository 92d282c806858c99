/*
 * Exercises the functions that edit a belt drive: entering a length, width, groove count, speed,
 * diameter or centre distance, filling the choice lists, and reading travel allowances. Two small
 * inline catalogues, one for toothed belts and one for V-belts, supply the figures, and makeDrive
 * builds a validated two-pulley drive on them. Each edit is then checked both for the value it
 * sets and for what must follow from it or stay untouched, such as the driven speed, the belt
 * length or the pulley position. Only the last test reads the catalogues held by BeltDataProvider,
 * which have to be loaded first.
 */
#include "quorvane_belt_data/calculation/drive_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/float_values.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using test_values::kPi;

const SyncBeltData& syncCatalogue() {
  static const SyncBeltData data = syncBeltDataFromJson(R"json({
    "BASICSECTIONDATA": [{"Section": "8M", "Pitch [mm]": "8"}, {"Section": "14M", "Pitch [mm]": "14"}],
    "STANDARDSTOCKSIZES": [
      {"Section": "8M", "Standard belt pitch length [mm]": "1250"},
      {"Section": "8M", "Standard belt pitch length [mm]": "800"},
      {"Section": "8M", "Standard belt pitch length [mm]": "1250"},
      {"Section": "XL", "Standard belt pitch length [mm]": "254"}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "8M", "Pitch diameter [mm]": "101.86", "Number of teeth": "40"},
      {"Section": "8M", "Pitch diameter [mm]": "76.39", "Number of teeth": "29.5"},
      {"Section": "8M", "Pitch diameter [mm]": "50.93", "Number of teeth": "x"},
      {"Section": "8M", "Pitch diameter [mm]": "76.39", "Number of teeth": "30"}
    ],
    "STANDARDPULLEYDIMENSIONS": [
      {"Section": "8M", "Belt width [mm]": ["20.0", "52.5", "x"]},
      {"Section": "14M", "Belt width [mm]": ["35.0", "52.5"]}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "8M", "Up to pitch length [mm]": "3000", "Minimum take-up allowance [mm]": "6",
       "Minimum slack-off allowance [mm]": "1",
       "Minimum slack-off allowance (all not flanged) [mm]": "2",
       "Minimum slack-off allowance (at least one not flanged) [mm]": "3",
       "Minimum slack-off allowance (all flanged) [mm]": "4"}
    ]
  })json");
  return data;
}

// Section PJ has both datum and effective columns with different values, so a result shows which
// was used: 1905 mm is 75 inches, while the datum 1900 would give 74.8. Section B has no
// differential row, which leaves its speed ratios equal to the plain diameter ratios. The 99 in
// its flanged column must never turn up as an allowance.
const VBeltData& vCatalogue() {
  static const VBeltData data = vBeltDataFromJson(R"json({
    "DATUMDIAMETERDIFFERENTIALS": [
      {"Section": "C", "Datum diameter differential [mm]": "10"},
      {"Section": "PJ", "Datum diameter differential [mm]": "x",
       "Effective diameter differential [mm]": "2.5"}
    ],
    "STANDARDSTOCKSIZES": [
      {"Section": "B", "Standard belt datum length [mm]": "1270"},
      {"Section": "B", "Standard belt datum length [mm]": "1000"},
      {"Section": "SPA", "Standard belt datum length [mm]": "1250"},
      {"Section": "PJ", "Standard belt datum length [mm]": "1900",
       "Standard belt effective length [mm]": "1905"}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "B", "Datum diameter [mm]": "125"},
      {"Section": "B", "Datum diameter [mm]": "90.5"},
      {"Section": "B", "Datum diameter [mm]": "n/a"},
      {"Section": "PJ", "Effective diameter [mm]": ["50.8", "51"]},
      {"Section": "PJ", "Effective diameter [mm]": []}
    ],
    "STANDARDPULLEYDIMENSIONS": [
      {"Section": "B", "Number of grooves": ["1", "2.5", "x"]}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "B", "Up to datum length [mm]": "3000", "Minimum take-up allowance [mm]": "25",
       "Minimum slack-off allowance [mm]": "15",
       "Minimum slack-off allowance (all flanged) [mm]": "99"}
    ]
  })json");
  return data;
}

// Every call makes its own origin, span, arc and tensioner, so two pulleys of a drive share no
// point. calcSpeed marks the pulley whose speed is derived from the other one.
PulleyXY editedPulley(double diameter, double x, double speed, bool calcSpeed) {
  return PulleyXY({.diameter = diameter,
                   .origin = std::make_shared<Point>(Point{x, 0}),
                   .serviceFactor = std::make_shared<Point>(Point{1.4, 1.6}),
                   .calcSpeed = calcSpeed,
                   .power = 7.5,
                   .speed = speed,
                   .minSpeed = 2,
                   .maxSpeed = 3,
                   .span = std::make_shared<SpanXY>(),
                   .arc = std::make_shared<ArcXY>(),
                   .tensioner = std::make_shared<TensionerXY>()});
}

// Two pulleys of 200 mm, 800 mm apart on the x axis, the driven pulley adjustable.
BeltDriveXY makeDrive(const BeltDriveType& type, const BaseBeltData& data,
                      TSolutionType solution = TSolutionType::stSpecific) {
  BeltDriveXY drive{.solutionType = solution};
  drive.pulleys.push_back(editedPulley(200, 0, 1450, false));
  drive.pulleys.push_back(editedPulley(200, 800, 1450, true));
  // Validation is given the whole drive, so both pulleys have to be in place before it runs.
  drive.belt.validate(drive, type, data);
  return drive;
}

// Inch types are converted on entry: 50 x 25.4 = 1270, 60 x 25.4 = 1524 and 75 x 25.4 = 1905.
// Metric types take the number as it stands, and an entry of 200000 is held to 100000.
TEST(DriveEditing, SetBeltLengthReadsTheTypesUnit) {
  struct Case {
    const char* text;
    const BeltDriveType* type;
    const BaseBeltData* data;
    double expected;  // mm
  };
  const Case cases[] = {
      {"50", &BeltDriveType::stNaClassicalB, &vCatalogue(), 1270},
      {"1250", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 1250},
      {"49.21", &BeltDriveType::stNaOlvendSPA, &vCatalogue(), 49.21},  // millimetres: too short
      {"1300.5", &BeltDriveType::stNaOlvendSPA, &vCatalogue(), 1300.5},
      {"60", &BeltDriveType::stNaZentorXL, &syncCatalogue(), 1524},
      {"75", &BeltDriveType::stNaOstrelPJ, &vCatalogue(), 1905},
      {"200000", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 100000},
  };
  for (const auto& c : cases) {
    BeltDriveXY drive = makeDrive(*c.type, *c.data);
    const double before = drive.belt.length;
    setBeltLength(c.text, *c.type, drive, *c.data, *drive.pulleys[1].origin);
    // Two 200 mm pulleys that touch have their centres 200 mm apart and need 2 x 200 + 200 x pi =
    // 1028.3 mm of belt. Of these cases only 49.21 falls below that.
    if (c.expected < 1028) {
      // Shorter than the touching pulleys allow: the drive stays as it was.
      EXPECT_DOUBLE_EQ(drive.belt.length, before) << c.text;
      EXPECT_EQ(drive.pulleys[1].origin->x, 800) << c.text;
    } else {
      // A length that can be reached is met by moving the driven pulley, so it is compared within
      // 0.01 mm and not exactly.
      EXPECT_NEAR(drive.belt.length, c.expected, 0.01) << c.text << " " << c.type->toString();
    }
  }
}

// "NaN" counts as no number, like the other texts. The zero asked for is shorter than the touching
// pulleys allow, so length and position both stay, and the message on stderr is the only trace.
TEST(DriveEditing, SetBeltLengthWithoutANumberAsksForZero) {
  for (const char* text : {"abc", "", "NaN"}) {
    BeltDriveXY drive = makeDrive(BeltDriveType::stNaTalvyn8M, syncCatalogue());
    const double before = drive.belt.length;
    CaptureStderr();
    setBeltLength(text, BeltDriveType::stNaTalvyn8M, drive, syncCatalogue(),
                  *drive.pulleys[1].origin);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(err.rfind("Error ", 0), 0u) << err;
    EXPECT_DOUBLE_EQ(drive.belt.length, before) << text;
    EXPECT_EQ(drive.pulleys[1].origin->x, 800) << text;
  }
  // A type of no line asks for 0 as well, without a message.
  BeltDriveXY drive = makeDrive(BeltDriveType::stDravikA, vCatalogue());
  const double before = drive.belt.length;
  CaptureStderr();
  setBeltLength("50", BeltDriveType::stDravikA, drive, vCatalogue(), *drive.pulleys[1].origin);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_DOUBLE_EQ(drive.belt.length, before);
}

// The type decides where a number goes: into beltCount for the classical and stDravikA types, into
// width for the toothed ones. Bad text differs too: "many" silently gives a count of 0 and still
// switches to manual, while "wide" reports an error and leaves the belt alone. stNaQuessar14M
// refuses "Optimal" with an error.
TEST(DriveEditing, WidthOrGrooveChoice) {
  struct Case {
    const char* text;
    const BeltDriveType* type;
    TBeltType beltType;
    double width;
    double beltCount;
    bool reportsError;
  };
  const auto standard = TBeltType::btStandard;
  const auto optimal = TBeltType::btOptimal;
  const auto manual = TBeltType::btManual;
  // The belt starts as width 10, count 1, standard.
  const Case cases[] = {
      {"Optimal", &BeltDriveType::stNaQuessar14M, standard, 10, 1, true},
      {"Standard", &BeltDriveType::stNaQuessar14M, standard, 10, 1, false},
      {"52.5", &BeltDriveType::stNaQuessar14M, manual, 52.5, 1, false},
      {"3", &BeltDriveType::stNaClassicalB, manual, 10, 3, false},
      {"many", &BeltDriveType::stNaClassicalB, manual, 10, 0, false},
      {"2", &BeltDriveType::stDravikA, manual, 10, 2, false},
      {"Optimal", &BeltDriveType::stNaOstrelPJ, optimal, 10, 1, false},
      {"20", &BeltDriveType::stNaTalvyn8M, manual, 20, 1, false},
      {"52.5", &BeltDriveType::stNaTalvyn8M, manual, 52.5, 1, false},
      {"wide", &BeltDriveType::stNaTalvyn8M, standard, 10, 1, true},
      {"Optimal", &BeltDriveType::stNaTalvyn8M, optimal, 10, 1, false},
  };
  for (const auto& c : cases) {
    // No pulleys and no catalogue are needed here, since the choice is read from the text and the
    // type alone.
    BeltDriveXY drive;
    drive.belt.width = 10;
    drive.belt.beltCount = 1;
    CaptureStderr();
    setCurrentComboWidthGroove(c.text, *c.type, drive);
    const std::string err = GetCapturedStderr();
    SCOPED_TRACE(std::string(c.text) + " " + c.type->toString());
    EXPECT_EQ(drive.belt.beltType, c.beltType);
    EXPECT_EQ(drive.belt.width, c.width);
    EXPECT_EQ(drive.belt.beltCount, c.beltCount);
    // Both sides are booleans, so a message that appears unexpectedly fails the case just as a
    // missing one does.
    EXPECT_EQ(err.rfind("Error ", 0) == 0, c.reportsError) << err;
  }
}

// The list keeps the catalogue's order and its duplicates, and takes only rows of the type's own
// section. Classical B and XL show inches with two decimals (1270 / 25.4 = 50.00), PJ shows inches
// with one, and the metric types show millimetres with one.
TEST(DriveEditing, BeltLengthList) {
  struct Case {
    const BeltDriveType* type;
    const BaseBeltData* data;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {&BeltDriveType::stNaClassicalB, &vCatalogue(), {"50.00", "39.37"}},
      {&BeltDriveType::stNaOlvendSPA, &vCatalogue(), {"1250.0"}},
      {&BeltDriveType::stNaOstrelPJ, &vCatalogue(), {"75.0"}},  // effective length in inches
      {&BeltDriveType::stNaZentorXL, &syncCatalogue(), {"10.00"}},
      {&BeltDriveType::stNaTalvyn8M, &syncCatalogue(), {"1250.0", "800.0", "1250.0"}},
      {&BeltDriveType::stDravikA, &vCatalogue(), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getBeltLengthList(*c.type, *c.data), c.expected) << c.type->toString();
  }
}

TEST(DriveEditing, GrooveWidthChoiceList) {
  using List = std::vector<std::string>;
  // Groove counts are made whole: "2.5" becomes 3, and "x" becomes 0 but is still listed.
  EXPECT_EQ(getGrooveWidthComboList(BeltDriveType::stNaClassicalB, vCatalogue()),
            (List{"Standard", "Optimal", "1", "3", "0"}));
  // A width that is not whole keeps its decimals, so that choosing it gives that width.
  EXPECT_EQ(getGrooveWidthComboList(BeltDriveType::stNaTalvyn8M, syncCatalogue()),
            (List{"Standard", "Optimal", "20", "52.5", "0"}));
  // "Optimal" is absent for this type, in line with setCurrentComboWidthGroove refusing it.
  EXPECT_EQ(getGrooveWidthComboList(BeltDriveType::stNaQuessar14M, syncCatalogue()),
            (List{"Standard", "35", "52.5"}));
  // A catalogue of the other kind gives no widths, which leaves just the two fixed choices.
  EXPECT_EQ(getGrooveWidthComboList(BeltDriveType::stNaTalvyn14M, vCatalogue()),
            (List{"Standard", "Optimal"}));
  EXPECT_EQ(getGrooveWidthComboList(BeltDriveType::stDravikA, vCatalogue()),
            (List{"Standard", "Optimal"}));

  // Feeds a listed text back in: 52.5 must come through the round trip without being rounded to a
  // whole width.
  BeltDriveXY drive;
  setCurrentComboWidthGroove("52.5", BeltDriveType::stNaQuessar14M, drive);
  EXPECT_EQ(drive.belt.width, 52.5);
}

// Toothed types list tooth counts, while the others list diameters in millimetres with two
// decimals. Rows that come out equal are both kept, as with the two 30s, and an index past the
// last pulley throws.
TEST(DriveEditing, PulleyDiameterListAscending) {
  BeltDriveXY drive = makeDrive(BeltDriveType::stNaTalvyn8M, syncCatalogue());
  using List = std::vector<std::string>;
  EXPECT_EQ(getPulleyDiameterList(drive.pulleys[0], 0, BeltDriveType::stNaTalvyn8M, drive,
                                  syncCatalogue()),
            (List{"0", "30", "30", "40"}));  // 29.5 rounds away from zero; "x" counts as 0
  EXPECT_EQ(getPulleyDiameterList(drive.pulleys[1], 1, BeltDriveType::stNaClassicalB, drive,
                                  vCatalogue()),
            (List{"0.00", "90.50", "125.00"}));
  // Each row gives one entry: the first value of its list, so 50.8 and not 51, or 0 when the list
  // is empty.
  EXPECT_EQ(
      getPulleyDiameterList(drive.pulleys[1], 1, BeltDriveType::stNaOstrelPJ, drive, vCatalogue()),
      (List{"0.00", "50.80"}));
  EXPECT_TRUE(
      getPulleyDiameterList(drive.pulleys[0], 0, BeltDriveType::stDravikA, drive, vCatalogue())
          .empty());
  EXPECT_THROW(getPulleyDiameterList(drive.pulleys[0], 2, BeltDriveType::stNaTalvyn8M, drive,
                                     syncCatalogue()),
               std::out_of_range);
}

// Belt speed is the driver's speed times its diameter over 19098.6, here 1450 x 100 / 19098.6 =
// 7.59. The driven pulley turns in the inverse ratio of the diameters: 1450 x 100 / 200 = 725.
TEST(DriveEditing, SpeedOfTheDriverSetsBeltAndDrivenSpeed) {
  BeltDriveXY drive =
      makeDrive(BeltDriveType::stNaTalvyn8M, syncCatalogue(), TSolutionType::stMultipleGen);
  drive.pulleys[0].diameter = 100;
  setSpeed(drive.pulleys[0], BeltDriveType::stNaTalvyn8M, syncCatalogue(), drive, 1450);
  EXPECT_DOUBLE_EQ(drive.belt.speed, 1450 * 100 / 19098.6);
  EXPECT_DOUBLE_EQ(drive.pulleys[1].speed, 725);
  EXPECT_EQ(drive.pulleys[0].speed, 1450);

  // The friction section's datum differential joins both diameters.
  BeltDriveXY vdrive =
      makeDrive(BeltDriveType::stNaClassicalC, vCatalogue(), TSolutionType::stMultipleGen);
  // With the differential of 10 these become 100 and 200, so the driven speed is 1000 x 100 / 200
  // = 500. The bare diameters would give about 473.7.
  vdrive.pulleys[0].diameter = 90;
  vdrive.pulleys[1].diameter = 190;
  setSpeed(vdrive.pulleys[0], BeltDriveType::stNaClassicalC, vCatalogue(), vdrive, 1000);
  EXPECT_DOUBLE_EQ(vdrive.belt.speed, 1000 * 100 / 19098.6);
  EXPECT_DOUBLE_EQ(vdrive.pulleys[1].speed, 500);

  // On the pulley whose speed is derived, only the belt speed follows the driver.
  drive.pulleys[1].speed = 1;
  refreshSpeed(drive.pulleys[1], BeltDriveType::stNaTalvyn8M, syncCatalogue(), drive);
  EXPECT_EQ(drive.pulleys[1].speed, 1);
}

// 1000 x 200 / 300 = 666.666..., and the exact comparison holds only because the result is rounded
// to eight places before it is stored. 300 mm is not a diameter the catalogue lists for section B,
// so the pulley stops being standard and its fit becomes "N/A".
TEST(DriveEditing, SpeedsAndDiametersAreStoredToEightPlaces) {
  BeltDriveXY drive =
      makeDrive(BeltDriveType::stNaClassicalB, vCatalogue(), TSolutionType::stMultipleGen);
  setSpeed(drive.pulleys[0], BeltDriveType::stNaClassicalB, vCatalogue(), drive, 1000);
  setDiameter(drive.pulleys[1], "300", BeltDriveType::stNaClassicalB, drive, vCatalogue(), 1);
  EXPECT_EQ(drive.pulleys[1].speed, 666.66666667);
  EXPECT_EQ(drive.pulleys[1].diameter, 300);
  EXPECT_FALSE(drive.pulleys[1].isStandard);
  EXPECT_EQ(drive.pulleys[1].fit, "N/A");
}

TEST(DriveEditing, ToothCountEntry) {
  BeltDriveXY drive =
      makeDrive(BeltDriveType::stNaTalvyn8M, syncCatalogue(), TSolutionType::stMultipleGen);
  // The catalogue lists 30 teeth, so the pulley stays standard and this fit must survive the edit.
  drive.pulleys[1].fit = "1610";
  setDiameter(drive.pulleys[1], "30", BeltDriveType::stNaTalvyn8M, drive, syncCatalogue(), 1);
  EXPECT_EQ(drive.pulleys[1].diameter, 76.39437268);  // 30 x 8 / pi to 8 places
  EXPECT_TRUE(drive.pulleys[1].isStandard);
  EXPECT_EQ(drive.pulleys[1].fit, "1610");
  // The driven speed follows the new diameter at once: 1450 x 200 / 76.394 is about 3796. The
  // tolerance covers the rounding to eight places.
  EXPECT_NEAR(drive.pulleys[1].speed, 1450 * 200 / (240 / kPi), 1e-7);

  // An edited diameter snaps to whole teeth.
  drive.pulleys[0].diameter = 77.5;  // 30.43 teeth
  // 77.5 x pi / 8 = 30.43 teeth goes down to 30. This pulley is the driver, so the belt speed has
  // to be worked out from the snapped diameter and not from 77.5.
  refreshDiameter(drive.pulleys[0], BeltDriveType::stNaTalvyn8M, syncCatalogue(), 0, drive);
  EXPECT_EQ(drive.pulleys[0].diameter, 76.39437268);
  EXPECT_NEAR(drive.belt.speed, 1450 * (240 / kPi) / 19098.6, 1e-9);

  // Text that is not a number is 0 teeth.
  setDiameter(drive.pulleys[0], "x", BeltDriveType::stNaTalvyn8M, drive, syncCatalogue(), 0);
  EXPECT_EQ(drive.pulleys[0].diameter, 0);
  EXPECT_FALSE(drive.pulleys[0].isStandard);
}

TEST(DriveEditing, CentreDistanceAndAdjustablePulley) {
  BeltDriveXY drive = makeDrive(BeltDriveType::stNaTalvyn8M, syncCatalogue());
  const auto origin = drive.pulleys[1].origin;
  drive.belt.length = -1;  // marks whether validation ran
  // The pulley already sits at 800, so nothing may happen: the -1 stays and the origin is still
  // the same object, as the pointer comparison shows.
  updateCenterDistance(drive.pulleys[1], Point{800, 0}, BeltDriveType::stNaTalvyn8M, drive,
                       syncCatalogue());
  EXPECT_EQ(drive.belt.length, -1);
  EXPECT_EQ(drive.pulleys[1].origin, origin);

  updateCenterDistance(drive.pulleys[1], Point{1000, 0}, BeltDriveType::stNaTalvyn8M, drive,
                       syncCatalogue());
  // For equal pulleys the belt is twice the centre distance plus one circumference: 2 x 1000 + 200
  // x pi = 2628.3. Validation has therefore run and replaced the -1.
  EXPECT_NEAR(drive.belt.length, 2000 + 200 * kPi, 1e-9);
  EXPECT_EQ(drive.pulleys[1].origin->x, 1000);
  EXPECT_EQ(origin->x, 800);  // a new point: the old one may be shared with a copy
  // An existing drive keeps its pulleys: their diameters become their limits.
  EXPECT_EQ(drive.pulleys[0].minDiameter, 200);
  EXPECT_EQ(drive.pulleys[1].maxDiameter, 200);

  // Pulley 0 lies to the left of pulley 1, so moving it away to tighten the belt points along 180
  // degrees.
  updateAdjustableIndex(drive.belt, 0, BeltDriveType::stNaTalvyn8M, drive, syncCatalogue());
  EXPECT_EQ(drive.belt.adjustableIndex, 0);
  EXPECT_EQ(drive.belt.adjustAngle, 180);
  EXPECT_THROW(
      updateAdjustableIndex(drive.belt, 2, BeltDriveType::stNaTalvyn8M, drive, syncCatalogue()),
      std::out_of_range);
  // The index is checked before it is stored, so the failed call leaves the earlier choice in
  // place.
  EXPECT_EQ(drive.belt.adjustableIndex, 0);
}

// The upper limit comes from the take-up column and the lower one from a slack-off column. On
// stNaTalvyn8M the number of flanged pulleys picks that column: 2 for none, 3 for one, 4 for both.
// The row applies up to a length of 3000, so 3500 finds none and both limits become 0.
TEST(DriveEditing, TravelDistancesFromTheAllowanceRow) {
  struct Case {
    const char* name;
    const BeltDriveType* type;
    const BaseBeltData* data;
    int flanged;  // number of flanged pulleys
    double beltLength;
    double upper;
    double lower;
  };
  const Case cases[] = {
      {"none flanged", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 0, 2000, 6, 2},
      {"one flanged", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 1, 2000, 6, 3},
      {"both flanged", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 2, 2000, 6, 4},
      {"quessar reads the plain column", &BeltDriveType::stNaQuessar8M, &syncCatalogue(), 2, 2000,
       6, 1},
      {"v-belt plain column", &BeltDriveType::stNaClassicalB, &vCatalogue(), 2, 2000, 25, 15},
      {"beyond every row", &BeltDriveType::stNaTalvyn8M, &syncCatalogue(), 1, 3500, 0, 0},
      {"no line", &BeltDriveType::stDravikA, &vCatalogue(), 1, 2000, 65, 65},
  };
  for (const auto& c : cases) {
    BeltDriveXY drive = makeDrive(*c.type, *c.data);
    drive.belt.length = c.beltLength;
    // A starting value that no catalogue row holds shows whether the limits were written: the type
    // of no line must leave both at 65, while a length beyond every row must turn them into 0.
    drive.belt.upperLimit = drive.belt.lowerLimit = 65;
    drive.pulleys[0].flanged = c.flanged >= 1;
    drive.pulleys[1].flanged = c.flanged >= 2;
    updateTravelDistances(drive, *c.type, *c.data);
    EXPECT_EQ(drive.belt.upperLimit, c.upper) << c.name;
    EXPECT_EQ(drive.belt.lowerLimit, c.lower) << c.name;
  }
}

// The overload without a catalogue argument must find the line's own data in BeltDataProvider and
// agree with the call that is handed it. The sample catalogues are loaded first because both calls
// depend on them.
TEST(DriveEditing, TravelDistancesUseTheLoadedCatalogueOfTheLine) {
  test_support::loadSampleCatalogues();
  const auto talvyn = BeltDataProvider::instance().getTalvynData();
  for (int flanged = 0; flanged <= 2; ++flanged) {
    BeltDriveXY expected = makeDrive(BeltDriveType::stNaTalvyn8M, *talvyn);
    expected.belt.length = 1200;
    expected.pulleys[0].flanged = flanged >= 1;
    expected.pulleys[1].flanged = flanged >= 2;
    // Copied after the length and flanges are set but before either update, so both calls start
    // from the same state.
    BeltDriveXY drive = expected;
    updateTravelDistances(expected, BeltDriveType::stNaTalvyn8M, *talvyn);
    updateTravelDistances(drive, BeltDriveType::stNaTalvyn8M);
    EXPECT_EQ(drive.belt.upperLimit, expected.belt.upperLimit);
    EXPECT_EQ(drive.belt.lowerLimit, expected.belt.lowerLimit);
    // Two limits of 0 would also be equal, so this makes sure a row was really found.
    EXPECT_GT(drive.belt.upperLimit, 0);
  }
}

}  // namespace
}  // namespace quorvane

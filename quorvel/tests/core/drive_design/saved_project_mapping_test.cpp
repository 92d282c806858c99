// The design on screen to a saved project and back: every stored input survives the round trip,
// and older or partial records restore what they hold.
#include "quorvel/drive_design/state/saved_project_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

using Field = DriveSpecField;

// Gives every length field the same unit, so a test can tell the record's unit from the profile's
// by looking at any one of them.
FieldUnitMap unitsOf(LengthUnit length, PowerUnit power) {
  FieldUnitMap map;
  // The loop counts through the enumerators by value and relies on their running from 1 to
  // beltWidth without a gap. A length field placed after beltWidth would get no entry here.
  for (int f = 1; f <= static_cast<int>(Field::beltWidth); ++f) {
    map.lengths[static_cast<Field>(f)] = length;
  }
  map.load = power;
  return map;
}

// Fills each input that a new drive stores. The numbers all differ from one another, so two fields
// swapped by the mapping cannot compare equal. They are the same for either unit, since nothing is
// calculated from them here.
DriveDesignState newDesign(LengthUnit length, PowerUnit power) {
  DriveDesignState s;
  s.driveDesignType = DriveDesignType::newDriveDesign;
  s.fieldToUnitMap = unitsOf(length, power);
  s.isElectricMotorStandard = false;
  s.driveRSpeed = 1160;
  s.driveNSpeed = 580.5;
  s.engineLoad = 7.25;
  s.centerDistance = 31.5;
  s.serviceFactorSynchronous = 1.9;
  s.serviceFactorVBelt = 1.35;
  s.minCCTravelDistance = 1.25;
  s.maxCCTravelDistance = 2.5;
  s.maxDriveRDiameter = 10;
  s.maxDriveNDiameter = 12;
  s.maxDriveRWidth = 3;
  s.maxDriveNWidth = 4;
  // Shaft sizes are texts and are written as the unit writes them: fractions for inches, whole
  // numbers for millimetres.
  s.selectedDriveRShaftSize = length == LengthUnit::inch ? "1 1/8" : "28";
  s.selectedDriveNShaftSize = length == LengthUnit::inch ? "1 1/2" : "38";
  s.driveNSpeedPositiveTolerance = 2;
  s.driveNSpeedNegativeTolerance = 1.5;
  s.hoursPerWeek = 80;
  s.weeksPerYear = 50;
  s.energyCost = 0.21;
  return s;
}

// Fills the inputs of an existing drive, again with numbers that differ. Centre distance, actual
// length and stock length are all set whatever kind is chosen, because each must survive even when
// the calculation does not use it. The driven speed is left alone, as it is derived and not
// restored.
DriveDesignState existingDesign(DriveDesignType type, DriveSpecTypeForCalculation kind,
                                LengthUnit length, PowerUnit power) {
  DriveDesignState s;
  s.driveDesignType = type;
  s.fieldToUnitMap = unitsOf(length, power);
  s.isDriverFlanged = true;
  s.isDrivenFlanged = false;
  s.driveDirection = "Counter-Clockwise";
  s.adjustableDrive = "DriveR";
  s.engineLoad = 15;
  s.serviceFactorSynchronous = 1.5;
  s.serviceFactorVBelt = 1.0;
  s.selectedDriveRDiameterOrTeeth = 7.87;
  s.selectedDriveNDiameterOrTeeth = 11.5;
  // One field holds two meanings: a width for a synchronous belt and a groove count for a V-belt.
  s.selectedBeltWidthOrGroove =
      type == DriveDesignType::existingTowPulleySynchronousBelt ? "0.98" : "3";
  s.driveRSpeed = 1450;
  s.centerDistance = 27.5;
  s.driveSpecForCalculation = kind;
  s.actualBeltLength = 88.25;
  s.stockBeltLength = 1250;
  s.hoursPerWeek = 40;
  s.weeksPerYear = 48;
  s.energyCost = 0.3;
  return s;
}

// The factor state whose selected factors are the design's (an existing drive stores those).
ServiceFactorState factorsOf(const DriveDesignState& s) {
  ServiceFactorState f;
  // Both factors are dereferenced without a check, so the design passed in must have them set, as
  // both builders above do.
  f.selectedSyncServiceFactor = *s.serviceFactorSynchronous;
  f.selectedVBeltServiceFactor = *s.serviceFactorVBelt;
  return f;
}

// What the record does not keep comes from the state the restore starts from.
DriveDesignState baseOf(DriveDesignType type) {
  DriveDesignState base;
  base.driveDesignType = type;
  return base;
}

// Compares field by field and not the whole state, because a state also carries flags and lists
// that the record does not keep. An input newly added to the record has to be added here too, or
// its loss goes unseen.
void expectSameNewInputs(const DriveDesignState& a, const DriveDesignState& b) {
  EXPECT_EQ(a.isElectricMotorStandard, b.isElectricMotorStandard);
  EXPECT_EQ(a.driveRSpeed, b.driveRSpeed);
  EXPECT_EQ(a.driveNSpeed, b.driveNSpeed);
  EXPECT_EQ(a.engineLoad, b.engineLoad);
  EXPECT_EQ(a.centerDistance, b.centerDistance);
  EXPECT_EQ(a.serviceFactorSynchronous, b.serviceFactorSynchronous);
  EXPECT_EQ(a.serviceFactorVBelt, b.serviceFactorVBelt);
  EXPECT_EQ(a.minCCTravelDistance, b.minCCTravelDistance);
  EXPECT_EQ(a.maxCCTravelDistance, b.maxCCTravelDistance);
  EXPECT_EQ(a.maxDriveRDiameter, b.maxDriveRDiameter);
  EXPECT_EQ(a.maxDriveNDiameter, b.maxDriveNDiameter);
  EXPECT_EQ(a.maxDriveRWidth, b.maxDriveRWidth);
  EXPECT_EQ(a.maxDriveNWidth, b.maxDriveNWidth);
  EXPECT_EQ(a.selectedDriveRShaftSize, b.selectedDriveRShaftSize);
  EXPECT_EQ(a.selectedDriveNShaftSize, b.selectedDriveNShaftSize);
  EXPECT_EQ(a.driveNSpeedPositiveTolerance, b.driveNSpeedPositiveTolerance);
  EXPECT_EQ(a.driveNSpeedNegativeTolerance, b.driveNSpeedNegativeTolerance);
  EXPECT_EQ(a.hoursPerWeek, b.hoursPerWeek);
  EXPECT_EQ(a.weeksPerYear, b.weeksPerYear);
  EXPECT_EQ(a.energyCost, b.energyCost);
  EXPECT_EQ(a.loadUnit(), b.loadUnit());
  // Units are checked for each field on its own, since one field falling back to the profile would
  // leave its number intact and change its meaning. The number printed on failure is the
  // enumerator's value.
  for (Field f : {Field::centerDistance, Field::minCCTravelDistance, Field::maxCCTravelDistance,
                  Field::maxDriveRDiameter, Field::maxDriveNDiameter, Field::maxDriveRWidth,
                  Field::maxDriveNWidth, Field::driveShaftSize}) {
    EXPECT_EQ(a.lengthUnitOf(f), b.lengthUnitOf(f)) << static_cast<int>(f);
  }
}

// The counterpart for existing drives. The driven speed is not among the fields, because the
// restore leaves it to the calculation.
void expectSameExistingInputs(const DriveDesignState& a, const DriveDesignState& b) {
  EXPECT_EQ(a.isDriverFlanged, b.isDriverFlanged);
  EXPECT_EQ(a.isDrivenFlanged, b.isDrivenFlanged);
  EXPECT_EQ(a.driveDirection, b.driveDirection);
  EXPECT_EQ(a.adjustableDrive, b.adjustableDrive);
  EXPECT_EQ(a.engineLoad, b.engineLoad);
  EXPECT_EQ(a.serviceFactorSynchronous, b.serviceFactorSynchronous);
  EXPECT_EQ(a.serviceFactorVBelt, b.serviceFactorVBelt);
  EXPECT_EQ(a.selectedDriveRDiameterOrTeeth, b.selectedDriveRDiameterOrTeeth);
  EXPECT_EQ(a.selectedDriveNDiameterOrTeeth, b.selectedDriveNDiameterOrTeeth);
  EXPECT_EQ(a.selectedBeltWidthOrGroove, b.selectedBeltWidthOrGroove);
  EXPECT_EQ(a.driveRSpeed, b.driveRSpeed);
  EXPECT_EQ(a.centerDistance, b.centerDistance);
  EXPECT_EQ(a.driveSpecForCalculation, b.driveSpecForCalculation);
  EXPECT_EQ(a.actualBeltLength, b.actualBeltLength);
  EXPECT_EQ(a.stockBeltLength, b.stockBeltLength);
  EXPECT_EQ(a.hoursPerWeek, b.hoursPerWeek);
  EXPECT_EQ(a.weeksPerYear, b.weeksPerYear);
  EXPECT_EQ(a.energyCost, b.energyCost);
  EXPECT_EQ(a.loadUnit(), b.loadUnit());
  for (Field f :
       {Field::centerDistance, Field::driveRDiameter, Field::driveNDiameter, Field::beltWidth}) {
    EXPECT_EQ(a.lengthUnitOf(f), b.lengthUnitOf(f)) << static_cast<int>(f);
  }
}

TEST(SavedProjectMapping, EveryStoredInputSurvivesTheRoundTrip) {
  using K = DriveSpecTypeForCalculation;
  using T = DriveDesignType;
  // Every case saves in one set of units and restores under a profile that differs in length, and
  // in power too where the profile gives one. A mapping that took the profile's unit would fail
  // the unit checks.
  struct Case {
    const char* name;
    DriveDesignState design;
    // The profile at restore differs from the design's units: the record's units must win.
    std::optional<std::string> dimension, power;
  };
  const Case cases[] = {
      {"new drive in inches and Hp", newDesign(LengthUnit::inch, PowerUnit::horsepower),
       "Millimetre", "Kilowatts"},
      {"new drive in mm and kW", newDesign(LengthUnit::millimetre, PowerUnit::kilowatt), "Inches",
       "Horsepower"},
      {"V-belt drive by centre distance",
       existingDesign(T::existingTwoPulleyVBelt, K::centerDistance, LengthUnit::inch,
                      PowerUnit::horsepower),
       "Millimetre", "Kilowatts"},
      {"V-belt drive by actual length",
       existingDesign(T::existingTwoPulleyVBelt, K::actualBeltLength, LengthUnit::millimetre,
                      PowerUnit::kilowatt),
       "Inches", "Horsepower"},
      {"synchronous drive by stock length",
       existingDesign(T::existingTowPulleySynchronousBelt, K::stockBeltLength, LengthUnit::inch,
                      PowerUnit::kilowatt),
       "Millimetre", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DriveHistoryEntity record = savedProjectOf(c.design, factorsOf(c.design));
    // The base carries nothing but the drive type, so any other value that matches the design must
    // have come from the record.
    const auto restored =
        restoredDesignOf(record, baseOf(c.design.driveDesignType), c.dimension, c.power);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->driveDesignType, c.design.driveDesignType);
    // The base does not set these three, so the restore itself must mark the factors as enabled,
    // filled in and changed.
    EXPECT_TRUE(restored->isServiceFactorEnabled);
    EXPECT_FALSE(restored->isServiceFactorEmpty);
    EXPECT_EQ(restored->serviceFactorChangedFlag, std::optional<bool>(true));
    if (c.design.isExisting()) {
      expectSameExistingInputs(*restored, c.design);
    } else {
      expectSameNewInputs(*restored, c.design);
    }
  }
}

// A record restores only when it holds the design data of the requested type; the other type's
// data does not stand in for it. Missing energy data is no obstacle, but it is filled differently:
// a new drive takes the state's defaults, an existing one takes 0.
TEST(SavedProjectMapping, OlderAndPartialRecordsRestoreWhatTheyHold) {
  using T = DriveDesignType;
  // The expected defaults are read from a default state, so the table follows if those values
  // change.
  const DriveDesignState defaults;
  struct Case {
    const char* name;
    T type;
    bool newData, existingData, energy;
    bool restores;
    double hoursPerWeek, weeksPerYear, energyCost;
  };
  const Case cases[] = {
      // A new drive without energy data keeps the defaults.
      {"new drive, no energy data", T::newDriveDesign, true, false, false, true,
       defaults.hoursPerWeek, defaults.weeksPerYear, defaults.energyCost},
      // An existing drive's energy values are those its calculation was set up with: 0.
      {"V-belt drive, no energy data", T::existingTwoPulleyVBelt, false, true, false, true, 0, 0,
       0},
      {"synchronous drive with energy data", T::existingTowPulleySynchronousBelt, false, true, true,
       true, 60, 45, 0.12},
      {"new drive from an existing-drive record", T::newDriveDesign, false, true, true, false, 0, 0,
       0},
      {"existing drive from a new-drive record", T::existingTwoPulleyVBelt, true, false, true,
       false, 0, 0, 0},
      {"a record without design data", T::existingTowPulleySynchronousBelt, false, false, false,
       false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveHistoryEntity record;
    // An older record: every unit text empty, an unknown calculation kind.
    if (c.newData) record.newDriveDesignData = std::make_shared<NewDriveDesignData>();
    // Width and groove count are both filled, with different texts, so that reading the wrong one
    // for the belt type shows up below.
    if (c.existingData) {
      auto x = std::make_shared<ExistingDriveDesignData>();
      x->distanceOrBeltLengthCalculationType = "Stock belt length";  // case differs: no kind
      x->adjustablePulleyIndex = 1;
      x->isClockWise = true;
      x->beltWidth = "Standard";
      x->beltGrooves = "4";
      record.existingDriveDesignData = x;
    }
    if (c.energy) {
      record.energySavingsData =
          std::make_shared<EnergySavingsData>(EnergySavingsData{60, 45, 0.12});
    }
    // The base gets contents that the record has no place for. The belt list is empty but present,
    // which is different from no list at all, and the test checks that it stays present.
    DriveDesignState base = baseOf(c.type);
    base.stockBeltLengthList = {1000, 1250};
    base.selectedBelts = std::vector<BeltDriveType>{};
    const auto restored = restoredDesignOf(record, base, "Millimetre", std::nullopt);
    ASSERT_EQ(restored.has_value(), c.restores);
    // A refused record has no state to look at, so the zeros in its table row are never compared.
    if (!restored) continue;
    EXPECT_EQ(restored->hoursPerWeek, c.hoursPerWeek);
    EXPECT_EQ(restored->weeksPerYear, c.weeksPerYear);
    EXPECT_EQ(restored->energyCost, c.energyCost);
    // Units the record lacks come from the profile.
    EXPECT_EQ(restored->lengthUnitOf(Field::centerDistance), LengthUnit::millimetre);
    // Neither the record nor the profile names a power unit here, so horsepower is the final
    // fallback.
    EXPECT_EQ(restored->loadUnit(), PowerUnit::horsepower);
    // What the record does not hold stays the base's.
    EXPECT_EQ(restored->stockBeltLengthList, base.stockBeltLengthList);
    EXPECT_TRUE(restored->selectedBelts.has_value());
    if (c.type != T::newDriveDesign) {
      // A calculation text that matches no known kind falls back to centre distance.
      EXPECT_EQ(restored->driveSpecForCalculation, DriveSpecTypeForCalculation::centerDistance);
      // Pulley index 1 stands for DriveN, and a true isClockWise becomes the text Clockwise.
      EXPECT_EQ(restored->adjustableDrive, "DriveN");
      EXPECT_EQ(restored->driveDirection, "Clockwise");
      EXPECT_EQ(restored->selectedBeltWidthOrGroove,
                c.type == T::existingTwoPulleyVBelt ? "4" : "Standard");
      EXPECT_EQ(restored->driveNSpeed, defaults.driveNSpeed);  // the calculation's to derive
    }
  }
}

}  // namespace
}  // namespace quorvel

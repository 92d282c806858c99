/*
 * Checks how pulley, belt and drive records start out, print as text and are copied. Each test
 * builds a record with values that differ from the defaults, copies or updates it, then compares
 * fields to tell what was carried over, what was reset and what is shared. A pulley copy holds the
 * same geometry and point objects as its source, so a write through one is seen through the other,
 * while plain fields are separate. Belt::copyWith drops the cost and catalogue name, and
 * drive.clone() passes both effects on to the drive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/pulley_xy.h"

namespace quorvane {
namespace {

// Each call allocates its own points, span, arc and tensioner, so two pulleys made here share
// nothing until one of them is copied. Only the values the tests vary are parameters.
PulleyXY recordPulley(double diameter, double x, double y) {
  return PulleyXY({.diameter = diameter,
                   .origin = std::make_shared<Point>(Point{x, y}),
                   .serviceFactor = std::make_shared<Point>(Point{1.4, 1.6}),
                   .power = 7.5,
                   .speed = 1450,
                   .minSpeed = 2,
                   .maxSpeed = 3,
                   .span = std::make_shared<SpanXY>(),
                   .arc = std::make_shared<ArcXY>(),
                   .tensioner = std::make_shared<TensionerXY>()});
}

TEST(DriveRecords, PulleyDefaultsFromRequiredValuesOnly) {
  const PulleyXY p = recordPulley(200, 0, 0);
  EXPECT_EQ(p.side, TPulleySide::psInside);
  EXPECT_EQ(p.kind, TPulleyKind::pkFixed);
  EXPECT_TRUE(p.isStandard);
  EXPECT_FALSE(p.calcSpeed);
  EXPECT_FALSE(p.isCollision);
  EXPECT_FALSE(p.flanged);
  EXPECT_EQ(p.directionType, TDDirectionType::dtClockwise);
  EXPECT_EQ(p.shaftType, TShaftType::stMetric);
  EXPECT_TRUE(p.shaftSize.empty() && p.fit.empty() && p.pName.empty() && p.sap.empty());
  // Zero is compared exactly, which works because these fields are never computed here. For the
  // three hub loads one coordinate each stands in for the pair.
  for (double v :
       {p.speedRatio, p.thickness, p.minDiameter, p.maxDiameter, p.weight, p.dWidth, p.pCosts,
        p.maxWidth, p.gFactor, p.operatingHubLoad.x, p.runInHubLoad.y, p.installationHubLoad.x}) {
    EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(p.diameter, 200);
  EXPECT_EQ(p.speed, 1450);
  // Origin is the only null pointer in this call; the other five are set, so the exception can
  // come only from the missing origin. A pulley therefore can't be built without one.
  EXPECT_THROW(PulleyXY({.diameter = 1,
                         .origin = std::shared_ptr<Point>(),
                         .serviceFactor = std::make_shared<Point>(),
                         .power = 0,
                         .speed = 0,
                         .minSpeed = 0,
                         .maxSpeed = 0,
                         .span = std::make_shared<SpanXY>(),
                         .arc = std::make_shared<ArcXY>(),
                         .tensioner = std::make_shared<TensionerXY>()}),
               std::invalid_argument);
}

TEST(DriveRecords, SubRecordDefaultsAndTextForms) {
  const TensionerXY t;
  // The upper bound starts at (1, 1), unlike the other points of the record, which start at (0,
  // 0).
  EXPECT_EQ(t.max.x, 1);
  EXPECT_EQ(t.max.y, 1);
  EXPECT_EQ(t.min.x, 0);
  EXPECT_TRUE(t.visible && t.autoAngle && !t.restrained && !t.spring);
  // Whole numbers keep one decimal: 1 prints as "1.0", while -2.5 prints unchanged. The longer
  // strings below also fix the order and spelling of the field labels.
  EXPECT_EQ(Point({1, -2.5}).toString(), "Point(x: 1.0, y: -2.5)");
  EXPECT_EQ(SpanXY().toString(),
            "SpanXY(visible: true, collision: false, length: 0.0, curr: Point(x: 0.0, y: 0.0), "
            "next: Point(x: 0.0, y: 0.0), t: 0.0, c: 0.0, un: 0.0, nn: 0.0, q: 0.0, uf: 0.0, "
            "nf: 0.0)");
  EXPECT_EQ(ArcXY().toString(),
            "ArcXY(visible: true, collision: false, length: 0.0, e: 0.0, a: 0.0, b: 0.0, "
            "z: 0.0, angle: 0.0, prev: Point(x: 0.0, y: 0.0), curr: Point(x: 0.0, y: 0.0))");
  EXPECT_EQ(t.toString(),
            "TensionerXY(visible: true, restrained: false, spring: false, autoAngle: true, "
            "angle: 0.0, minValue: 0.0, maxValue: 0.0, ST: 0.0, pivot: 0.0, "
            "B: Point(x: 0.0, y: 0.0), E: Point(x: 0.0, y: 0.0), O: Point(x: 0.0, y: 0.0), "
            "min: Point(x: 0.0, y: 0.0), max: Point(x: 1.0, y: 1.0))");
}

TEST(DriveRecords, PulleyCopySharesGeometryRecordsAndPoints) {
  PulleyXY source = recordPulley(200, 10, 20);
  // Non-zero loads are set first, so that the zeros expected in the copy prove a reset and not
  // just untouched defaults.
  source.operatingHubLoad = {100, 200};
  source.installationHubLoad = {5, 6};
  source.fit = "H7";
  source.pCosts = 12.5;
  const PulleyXY copy = source.copyWith();

  // Addresses are compared, not contents: a deep copy would have equal contents and would pass a
  // comparison by value.
  EXPECT_EQ(copy.span.get(), source.span.get());
  EXPECT_EQ(copy.arc.get(), source.arc.get());
  EXPECT_EQ(copy.tensioner.get(), source.tensioner.get());
  EXPECT_EQ(copy.origin.get(), source.origin.get());
  EXPECT_EQ(copy.serviceFactor.get(), source.serviceFactor.get());
  // The hub loads start again at zero in a copy, although fit and pCosts are carried over.
  EXPECT_EQ(copy.operatingHubLoad.x, 0);
  EXPECT_EQ(copy.operatingHubLoad.y, 0);
  EXPECT_EQ(copy.installationHubLoad.x, 0);
  EXPECT_EQ(copy.fit, "H7");
  EXPECT_EQ(copy.pCosts, 12.5);

  // Geometry written through the copy and a service factor written into its point are seen
  // through the source.
  copy.span->length = 812.5;
  // The copy is const, yet this compiles: const protects the pointer held in the pulley, not the
  // object it points to. A const pulley is no guard against changes to its geometry.
  copy.arc->angle = 170;
  copy.tensioner->angle = 90;
  copy.serviceFactor->y = 2.25;
  EXPECT_EQ(source.span->length, 812.5);
  EXPECT_EQ(source.arc->angle, 170);
  EXPECT_EQ(source.tensioner->angle, 90);
  EXPECT_EQ(source.serviceFactor->y, 2.25);
}

TEST(DriveRecords, PulleyCopyTakesGivenValuesAndKeepsScalarsApart) {
  const PulleyXY source = recordPulley(200, 10, 20);
  auto newOrigin = std::make_shared<Point>(Point{800, 0});
  // Designated initialisers must follow the order in which the fields are declared. Fields left
  // out are taken from the source, such as power, which stays 7.5.
  PulleyXY copy = source.copyWith({.flanged = true,
                                   .maxDiameter = 400,
                                   .origin = newOrigin,
                                   .shaftSize = "-1",
                                   .shaftType = TShaftType::stSAE,
                                   .speed = 960});
  EXPECT_EQ(copy.origin.get(), newOrigin.get());
  EXPECT_EQ(copy.serviceFactor.get(), source.serviceFactor.get());
  EXPECT_EQ(copy.span.get(), source.span.get());
  EXPECT_TRUE(copy.flanged);
  EXPECT_EQ(copy.maxDiameter, 400);
  EXPECT_EQ(copy.shaftSize, "-1");
  EXPECT_EQ(copy.shaftType, TShaftType::stSAE);
  EXPECT_EQ(copy.speed, 960);
  EXPECT_EQ(copy.power, 7.5);
  // Plain fields belong to each pulley; replacing a point does not move the source.
  copy.diameter = 250;
  // Assigning a new pointer leaves the old point alone, so newOrigin keeps 800. Writing
  // copy.origin->x instead would have changed newOrigin as well.
  copy.origin = std::make_shared<Point>(Point{900, 0});
  EXPECT_EQ(source.diameter, 200);
  EXPECT_EQ(source.origin->x, 10);
  EXPECT_EQ(newOrigin->x, 800);
}

TEST(DriveRecords, BeltCopyResetsCostAndCatalogueName) {
  // The index 0 and btManual differ from the defaults 1 and btStandard, so a copy that fell back
  // to defaults would be noticed.
  const Belt belt{.adjustableIndex = 0,
                  .beltType = TBeltType::btManual,
                  .length = 1800,
                  .width = 30,
                  .upperLimit = 10,
                  .lowerLimit = 20,
                  .cost = 99,
                  .catalogueName = "B71",
                  .adjustAngle = 180,
                  .installationTension = 500,
                  .maxInstallationTension = 700};
  const Belt copy = belt.copyWith({.upperLimit = 65, .lowerLimit = 65});
  EXPECT_EQ(copy.upperLimit, 65);
  EXPECT_EQ(copy.lowerLimit, 65);
  // Cost goes from 99 to 0 and the name from "B71" to empty although neither was mentioned in the
  // call.
  EXPECT_EQ(copy.cost, 0);
  EXPECT_TRUE(copy.catalogueName.empty());
  EXPECT_EQ(copy.length, 1800);
  EXPECT_EQ(copy.width, 30);
  EXPECT_EQ(copy.adjustAngle, 180);
  EXPECT_EQ(copy.adjustableIndex, 0);
  EXPECT_EQ(copy.beltType, TBeltType::btManual);
  EXPECT_EQ(copy.installationTension, 500);
  EXPECT_EQ(copy.maxInstallationTension, 700);
  // Even without arguments the cost is dropped, so copyWith() is not the same as plain copy
  // construction.
  const Belt plain = belt.copyWith();
  EXPECT_EQ(plain.upperLimit, 10);
  EXPECT_EQ(plain.lowerLimit, 20);
  EXPECT_EQ(plain.cost, 0);

  const Belt defaults;
  EXPECT_EQ(defaults.adjustableIndex, 1);
  EXPECT_EQ(defaults.beltType, TBeltType::btStandard);
}

// GoogleTest constructs a new fixture object for each test, so changes one test makes to the
// drive, or through its shared pointers, don't reach the next.
class DriveCopies : public ::testing::Test {
 protected:
  // driveType is left out, so the clone test also sees its default, dtTwoPulley. The belt has a
  // cost and a name so that clone(), which loses them, can be told from copyWith(), which keeps
  // them.
  BeltDriveXY drive{.solutionType = TSolutionType::stSpecific,
                    .energyCost = 0.2,
                    .hoursPerWeek = 40,
                    .weeksPerYear = 48,
                    .annualEnergy = 1234.5,
                    .section = Section{},
                    .pulleys = {recordPulley(100, 0, 0), recordPulley(200, 800, 0)},
                    .belt = Belt{.length = 2000, .cost = 10, .catalogueName = "X"},
                    .driveCost = 321,
                    .isElectricMotorStandard = true};
};

TEST_F(DriveCopies, CloneCopiesPulleysAndBeltButSharesGeometry) {
  drive.pulleys[1].operatingHubLoad = {50, 60};
  BeltDriveXY copy = drive.clone();
  EXPECT_EQ(copy.driveType, TDriveType::dtTwoPulley);
  EXPECT_EQ(copy.solutionType, TSolutionType::stSpecific);
  EXPECT_EQ(copy.annualEnergy, 1234.5);
  EXPECT_EQ(copy.driveCost, 321);
  EXPECT_EQ(copy.energyCost, 0.2);
  EXPECT_EQ(copy.hoursPerWeek, 40);
  EXPECT_EQ(copy.weeksPerYear, 48);
  EXPECT_TRUE(copy.isElectricMotorStandard);
  EXPECT_TRUE(copy.section.has_value());
  // ASSERT ends the test here on a wrong count, before pulleys[1] is read out of bounds.
  ASSERT_EQ(copy.pulleys.size(), 2u);
  EXPECT_EQ(copy.pulleys[1].operatingHubLoad.x, 0);  // a copyWith copy
  EXPECT_EQ(copy.belt.length, 2000);
  EXPECT_EQ(copy.belt.cost, 0);  // a Belt::copyWith copy
  EXPECT_TRUE(copy.belt.catalogueName.empty());

  // Geometry and service factors computed on the clone are seen through the source...
  copy.pulleys[0].span->length = 777;
  copy.pulleys[1].serviceFactor->y = 1.9;
  EXPECT_EQ(drive.pulleys[0].span->length, 777);
  EXPECT_EQ(drive.pulleys[1].serviceFactor->y, 1.9);
  // ...but the pulleys' own fields and the belt are the clone's.
  copy.pulleys[0].diameter = 125;
  copy.belt.length = 2100;
  EXPECT_EQ(drive.pulleys[0].diameter, 100);
  EXPECT_EQ(drive.belt.length, 2000);
}

TEST_F(DriveCopies, CopyWithKeepsWhatIsNotGiven) {
  // The pulley list is a required argument, even when it doesn't change. The belt is carried over
  // whole, with its cost of 10, unlike in clone().
  const BeltDriveXY same = drive.copyWith(drive.pulleys);
  EXPECT_EQ(same.belt.cost, 10);
  EXPECT_EQ(same.belt.catalogueName, "X");
  EXPECT_EQ(same.solutionType, TSolutionType::stSpecific);
  EXPECT_EQ(same.annualEnergy, 1234.5);
  EXPECT_EQ(same.pulleys[1].span.get(), drive.pulleys[1].span.get());

  // The pulleys are passed in swapped order, so diameter 200 in first place shows that the given
  // list is used as it stands. Values not named, such as driveCost 321, come from the drive.
  const BeltDriveXY changed =
      drive.copyWith({drive.pulleys[1], drive.pulleys[0]},
                     {.belt = drive.belt.copyWith({.upperLimit = 65, .lowerLimit = 65}),
                      .section = Section{.value1 = 3},
                      .solutionType = TSolutionType::stMultiplePos});
  EXPECT_EQ(changed.pulleys[0].diameter, 200);
  EXPECT_EQ(changed.belt.upperLimit, 65);
  EXPECT_EQ(changed.section->value1, 3);
  EXPECT_EQ(changed.solutionType, TSolutionType::stMultiplePos);
  EXPECT_EQ(changed.driveCost, 321);
  EXPECT_TRUE(changed.isElectricMotorStandard);
}

TEST_F(DriveCopies, UpdatePropertiesStoresTheSixValues) {
  // The last three arguments are plain numbers in the order energy cost, hours per week, weeks per
  // year; swapping two of them would still compile. The list replaces the old one, leaving one
  // pulley where there were two.
  drive.updateProperties(Belt{.width = 25}, false, {recordPulley(90, 0, 0)}, 0.1, 80, 50);
  EXPECT_EQ(drive.belt.width, 25);
  EXPECT_FALSE(drive.isElectricMotorStandard);
  EXPECT_EQ(drive.pulleys.size(), 1u);
  EXPECT_EQ(drive.energyCost, 0.1);
  EXPECT_EQ(drive.hoursPerWeek, 80);
  EXPECT_EQ(drive.weeksPerYear, 50);
  // The annual energy is not recalculated, though the hours and weeks have changed: it keeps its
  // stored value until something else sets it.
  EXPECT_EQ(drive.annualEnergy, 1234.5);
  EXPECT_EQ(drive.solutionType, TSolutionType::stSpecific);

  const BeltDriveXY fresh;
  // The defaults describe a drive that never stops: 168 hours is 7 days of 24 hours, and over 52
  // weeks that makes 8736 hours a year.
  EXPECT_EQ(fresh.energyCost, 0.06);
  EXPECT_EQ(fresh.hoursPerWeek, 168);
  EXPECT_EQ(fresh.weeksPerYear, 52);
  EXPECT_TRUE(fresh.pulleys.empty());
  EXPECT_FALSE(fresh.section.has_value());
  EXPECT_EQ(fresh.belt.adjustableIndex, 1);
}

}  // namespace
}  // namespace quorvane

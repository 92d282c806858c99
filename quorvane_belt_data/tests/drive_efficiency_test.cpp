/*
 * Pins down the efficiency computed from belt type, pulley diameter, transmitted power and rating.
 * Synchronous types follow a straight line in the diameter up to a cap that depends on the type,
 * with a small load term added. Friction types follow a polynomial per section that stays flat
 * beyond a section-specific diameter and ignores the load. Expected values are mostly worked
 * numbers, backed by comparisons between sections that must agree.
 */
#include "quorvane_belt_data/calculation/drive_efficiency.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using BeltDriveUtils::getEfficiency;

TEST(GetEfficiencyTest, SynchronousBelowTheCap) {
  // The line gives 0.8967 + 0.0006574803 * 50 = 0.929574. The load term is 0.01 * (5 / 10 - 1) =
  // -0.005, which leaves 0.924574. The second type sits 0.01 lower throughout.
  EXPECT_NEAR(getEfficiency(BDT::stNaZentorXL, 50, 5, 10), 0.924574, 1e-7);
  EXPECT_NEAR(getEfficiency(BDT::stNaZentorXH, 50, 5, 10), 0.914574, 1e-7);
  // The linear part slightly overshoots the cap just below 127 mm.
  EXPECT_NEAR(getEfficiency(BDT::stNaTalvyn5M, 126.99, 1, 1), 0.98019, 1e-5);
  EXPECT_NEAR(getEfficiency(BDT::stNaTalvyn14M, 126.99, 1, 1), 0.97019, 1e-5);
}

TEST(GetEfficiencyTest, SynchronousCapAndLoad) {
  // At exactly 127 the cap already applies, and power equal to rating makes the load term zero, so
  // the result is the bare cap.
  EXPECT_EQ(getEfficiency(BDT::stNaZentorXH, 127, 10, 10), 0.97);
  EXPECT_EQ(getEfficiency(BDT::stNaZentorXL, 127, 10, 10), 0.98);
  // The load term is added after the cap: half load takes 0.005 off 0.98, double load adds 0.01,
  // and no load takes off 0.01.
  EXPECT_DOUBLE_EQ(getEfficiency(BDT::stNaZentorXL, 500, 5, 10), 0.975);
  EXPECT_DOUBLE_EQ(getEfficiency(BDT::stNaZentorXL, 500, 20, 10), 0.99);
  EXPECT_DOUBLE_EQ(getEfficiency(BDT::stNaZentorXL, 500, 0, 10), 0.97);
}

TEST(GetEfficiencyTest, SynchronousCapByGroup) {
  struct Case {
    const BeltDriveType& type;
    double cap;
  };
  const Case cases[] = {
      {BDT::stNaZentorXL, 0.98},   {BDT::stNaZentorL, 0.98},     {BDT::stNaZentorH, 0.98},
      {BDT::stNaTalvyn5M, 0.98},   {BDT::stNaTalvyn8M, 0.98},    {BDT::stNaMorvath8M, 0.98},
      {BDT::stNaQuessar8M, 0.98},  {BDT::stNaBrenzo8XVP, 0.98},  {BDT::stNaLumethC8M, 0.98},
      {BDT::stNaLumethC14M, 0.98}, {BDT::stNaZentorXH, 0.97},    {BDT::stNaZentorXXH, 0.97},
      {BDT::stNaTalvyn14M, 0.97},  {BDT::stNaTalvyn20M, 0.97},   {BDT::stNaMorvath14M, 0.97},
      {BDT::stNaQuessar14M, 0.97}, {BDT::stNaBrenzo14XVP, 0.97},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getEfficiency(c.type, 200, 3, 3), c.cap) << c.type.name();
    // At diameter 0 only the constant of the line remains, 0.8967 for a cap of 0.98, hence the
    // difference of 0.0833.
    EXPECT_NEAR(getEfficiency(c.type, 0, 3, 3), c.cap - 0.0833, 1e-12) << c.type.name();
  }
}

TEST(GetEfficiencyTest, SynchronousWithoutRatingHasNoLoadTerm) {
  // With a rating of 0 the load ratio would be 0 / 0 or 5 / 0, so the term has to be left out to
  // keep the result finite.
  for (double power : {0.0, 5.0}) {
    const double e = getEfficiency(BDT::stNaZentorXL, 50, power, 0);
    EXPECT_TRUE(std::isfinite(e)) << power;
    EXPECT_NEAR(e, 0.8967 + 0.0006574803 * 50, 1e-12) << power;
  }
}

TEST(GetEfficiencyTest, FrictionPolynomialCappedAtTheSectionDiameter) {
  EXPECT_NEAR(getEfficiency(BDT::stNaClassicalA, 100, 1, 2), 0.896403, 1e-6);
  EXPECT_NEAR(getEfficiency(BDT::stNaClassicalA, 203.2, 1, 2), 0.92265, 1e-5);
  // Power and rating differ as well as the diameter, so exact equality shows both the flat part
  // and the missing load term.
  EXPECT_EQ(getEfficiency(BDT::stNaClassicalA, 300, 1, 2),
            getEfficiency(BDT::stNaClassicalA, 203.2, 7, 1));
  EXPECT_NEAR(getEfficiency(BDT::stNaClassicalD, 381, 1, 2), 0.89658, 1e-5);
  // Small diameters drive the polynomial below zero, and the result is not clamped there.
  EXPECT_LT(getEfficiency(BDT::stNaClassicalD, 50, 1, 2), 0);
  EXPECT_LT(getEfficiency(BDT::stNaClassicalD, 300, 1, 2),
            getEfficiency(BDT::stNaClassicalD, 381, 1, 2));
}

TEST(GetEfficiencyTest, SectionsSharingCoefficientsAgree) {
  // Rows are padded with null pointers to a common width of four, which is why the loop tests each
  // entry before using it.
  const BeltDriveType* groups[][4] = {
      {&BDT::stDravikA, &BDT::stNaClassicalA, nullptr, nullptr},
      {&BDT::stNaClassicalB, &BDT::stNaKaldrenB, nullptr, nullptr},
      {&BDT::stNaClassicalBX, &BDT::stNaKaldrenBX, &BDT::stNaOstrelPL, nullptr},
      {&BDT::stNaOlvendSPA, &BDT::stNaOlvendXPA, nullptr, nullptr},
      {&BDT::stNaClassicalC, &BDT::stNaKaldrenC, nullptr, nullptr},
      {&BDT::stNaClassicalCX, &BDT::stNaKaldrenCX, &BDT::stNaOstrelPM, nullptr},
      {&BDT::stNaClassicalD, &BDT::stNaKaldrenD, nullptr, nullptr},
      {&BDT::stNaWedge8V, &BDT::stNaKaldren8V, &BDT::stNaWedgeQzt8V, nullptr},
      {&BDT::stNaOlvendSPC, &BDT::stNaOlvendXPC, nullptr, nullptr},
      {&BDT::stNaWedge3V, &BDT::stNaKaldren3V, &BDT::stNaWedgeQzt3V, nullptr},
      {&BDT::stNaWedge3VX, &BDT::stNaKaldren3VX, &BDT::stNaOlvendXPZ, nullptr},
      {&BDT::stNaOstrelPJ, &BDT::stNaOstrelPK, nullptr, nullptr},
      {&BDT::stNaWedge5V, &BDT::stNaKaldren5V, &BDT::stNaOlvendSPB, &BDT::stNaWedgeQzt5V},
      {&BDT::stNaWedge5VX, &BDT::stNaKaldren5VX, &BDT::stNaKaldren5VF, &BDT::stNaOlvendXPB},
  };
  for (const auto& group : groups) {
    for (double d : {60.0, 150.0, 400.0}) {
      // The first section of a group is the reference. The others are called with power 9 instead
      // of 1, so a load influence would break the equality.
      const double first = getEfficiency(*group[0], d, 1, 1);
      for (const BeltDriveType* other : group) {
        if (other) {
          EXPECT_EQ(getEfficiency(*other, d, 9, 1), first) << other->name() << " " << d;
        }
      }
    }
  }
  // Cogged sections sit 0.0025 above their plain section.
  EXPECT_NEAR(getEfficiency(BDT::stNaClassicalAX, 100, 1, 1) -
                  getEfficiency(BDT::stNaClassicalA, 100, 1, 1),
              0.0025, 1e-12);
  EXPECT_NEAR(
      getEfficiency(BDT::stNaKaldren8VF, 100, 1, 1) - getEfficiency(BDT::stNaWedge8V, 100, 1, 1),
      0.0025, 1e-12);
}

TEST(GetEfficiencyTest, EveryFrictionSectionFlattensBelowOne) {
  for (const BeltDriveType& type : BeltDriveType::values()) {
    // Selects the friction types by code range; all other codes are skipped.
    const bool friction = type.code < 133 || (type.code >= 148 && type.code <= 154);
    if (!friction) continue;
    const double capped = getEfficiency(type, 1000, 1, 1);
    EXPECT_EQ(getEfficiency(type, 2000, 1, 1), capped) << type.name();
    // These two sections give exactly 1 even at diameter 10 and a hundredfold load, so they are
    // kept apart from the band checked below.
    if (type == BDT::stNaClassicalZ || type == BDT::stNaWedgeZ) {
      EXPECT_EQ(capped, 1) << type.name();
      EXPECT_EQ(getEfficiency(type, 10, 100, 1), 1) << type.name();
    } else {
      EXPECT_GT(capped, 0.89) << type.name();
      EXPECT_LT(capped, 0.935) << type.name();
    }
  }
}

}  // namespace
}  // namespace quorvane

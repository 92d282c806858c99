#include "quorvane_belt_data/calculation/drive_efficiency.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using T = BeltDriveType;
using BeltDriveUtils::getEfficiency;

TEST(GetEfficiencyTest, SynchronousBelowTheCap) {
  EXPECT_NEAR(getEfficiency(T::stNaZentorXL, 50, 5, 10), 0.924574, 1e-7);
  EXPECT_NEAR(getEfficiency(T::stNaZentorXH, 50, 5, 10), 0.914574, 1e-7);
  // The linear part slightly overshoots the cap just below 127 mm.
  EXPECT_NEAR(getEfficiency(T::stNaTalvyn5M, 126.99, 1, 1), 0.98019, 1e-5);
  EXPECT_NEAR(getEfficiency(T::stNaTalvyn14M, 126.99, 1, 1), 0.97019, 1e-5);
}

TEST(GetEfficiencyTest, SynchronousCapAndLoad) {
  EXPECT_EQ(getEfficiency(T::stNaZentorXH, 127, 10, 10), 0.97);
  EXPECT_EQ(getEfficiency(T::stNaZentorXL, 127, 10, 10), 0.98);
  EXPECT_DOUBLE_EQ(getEfficiency(T::stNaZentorXL, 500, 5, 10), 0.975);
  EXPECT_DOUBLE_EQ(getEfficiency(T::stNaZentorXL, 500, 20, 10), 0.99);
  EXPECT_DOUBLE_EQ(getEfficiency(T::stNaZentorXL, 500, 0, 10), 0.97);
}

TEST(GetEfficiencyTest, SynchronousCapByGroup) {
  struct Case {
    const BeltDriveType& type;
    double cap;
  };
  const Case cases[] = {
      {T::stNaZentorXL, 0.98},   {T::stNaZentorL, 0.98},     {T::stNaZentorH, 0.98},
      {T::stNaTalvyn5M, 0.98},   {T::stNaTalvyn8M, 0.98},    {T::stNaMorvath8M, 0.98},
      {T::stNaQuessar8M, 0.98},  {T::stNaBrenzo8XVP, 0.98},  {T::stNaLumethC8M, 0.98},
      {T::stNaLumethC14M, 0.98}, {T::stNaZentorXH, 0.97},    {T::stNaZentorXXH, 0.97},
      {T::stNaTalvyn14M, 0.97},  {T::stNaTalvyn20M, 0.97},   {T::stNaMorvath14M, 0.97},
      {T::stNaQuessar14M, 0.97}, {T::stNaBrenzo14XVP, 0.97},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getEfficiency(c.type, 200, 3, 3), c.cap) << c.type.name();
    EXPECT_NEAR(getEfficiency(c.type, 0, 3, 3), c.cap - 0.0833, 1e-12) << c.type.name();
  }
}

TEST(GetEfficiencyTest, SynchronousWithoutRatingHasNoLoadTerm) {
  for (double power : {0.0, 5.0}) {
    const double e = getEfficiency(T::stNaZentorXL, 50, power, 0);
    EXPECT_TRUE(std::isfinite(e)) << power;
    EXPECT_NEAR(e, 0.8967 + 0.0006574803 * 50, 1e-12) << power;
  }
}

TEST(GetEfficiencyTest, FrictionPolynomialCappedAtTheSectionDiameter) {
  EXPECT_NEAR(getEfficiency(T::stNaClassicalA, 100, 1, 2), 0.896403, 1e-6);
  EXPECT_NEAR(getEfficiency(T::stNaClassicalA, 203.2, 1, 2), 0.92265, 1e-5);
  EXPECT_EQ(getEfficiency(T::stNaClassicalA, 300, 1, 2),
            getEfficiency(T::stNaClassicalA, 203.2, 7, 1));
  EXPECT_NEAR(getEfficiency(T::stNaClassicalD, 381, 1, 2), 0.89658, 1e-5);
  EXPECT_LT(getEfficiency(T::stNaClassicalD, 50, 1, 2), 0);
  EXPECT_LT(getEfficiency(T::stNaClassicalD, 300, 1, 2),
            getEfficiency(T::stNaClassicalD, 381, 1, 2));
}

TEST(GetEfficiencyTest, SectionsSharingCoefficientsAgree) {
  const BeltDriveType* groups[][4] = {
      {&T::stDravikA, &T::stNaClassicalA, nullptr, nullptr},
      {&T::stNaClassicalB, &T::stNaKaldrenB, nullptr, nullptr},
      {&T::stNaClassicalBX, &T::stNaKaldrenBX, &T::stNaOstrelPL, nullptr},
      {&T::stNaOlvendSPA, &T::stNaOlvendXPA, nullptr, nullptr},
      {&T::stNaClassicalC, &T::stNaKaldrenC, nullptr, nullptr},
      {&T::stNaClassicalCX, &T::stNaKaldrenCX, &T::stNaOstrelPM, nullptr},
      {&T::stNaClassicalD, &T::stNaKaldrenD, nullptr, nullptr},
      {&T::stNaWedge8V, &T::stNaKaldren8V, &T::stNaWedgeQzt8V, nullptr},
      {&T::stNaOlvendSPC, &T::stNaOlvendXPC, nullptr, nullptr},
      {&T::stNaWedge3V, &T::stNaKaldren3V, &T::stNaWedgeQzt3V, nullptr},
      {&T::stNaWedge3VX, &T::stNaKaldren3VX, &T::stNaOlvendXPZ, nullptr},
      {&T::stNaOstrelPJ, &T::stNaOstrelPK, nullptr, nullptr},
      {&T::stNaWedge5V, &T::stNaKaldren5V, &T::stNaOlvendSPB, &T::stNaWedgeQzt5V},
      {&T::stNaWedge5VX, &T::stNaKaldren5VX, &T::stNaKaldren5VF, &T::stNaOlvendXPB},
  };
  for (const auto& group : groups) {
    for (double d : {60.0, 150.0, 400.0}) {
      const double first = getEfficiency(*group[0], d, 1, 1);
      for (const BeltDriveType* other : group) {
        if (other) {
          EXPECT_EQ(getEfficiency(*other, d, 9, 1), first) << other->name() << " " << d;
        }
      }
    }
  }
  // Cogged sections sit 0.0025 above their plain section.
  EXPECT_NEAR(
      getEfficiency(T::stNaClassicalAX, 100, 1, 1) - getEfficiency(T::stNaClassicalA, 100, 1, 1),
      0.0025, 1e-12);
  EXPECT_NEAR(
      getEfficiency(T::stNaKaldren8VF, 100, 1, 1) - getEfficiency(T::stNaWedge8V, 100, 1, 1),
      0.0025, 1e-12);
}

TEST(GetEfficiencyTest, EveryFrictionSectionFlattensBelowOne) {
  for (const BeltDriveType& type : BeltDriveType::values()) {
    const bool friction = type.code < 133 || (type.code >= 148 && type.code <= 154);
    if (!friction) continue;
    const double capped = getEfficiency(type, 1000, 1, 1);
    EXPECT_EQ(getEfficiency(type, 2000, 1, 1), capped) << type.name();
    if (type == T::stNaClassicalZ || type == T::stNaWedgeZ) {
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

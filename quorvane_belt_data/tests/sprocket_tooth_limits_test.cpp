#include "quorvane_belt_data/calculation/sprocket_tooth_limits.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane {
namespace {

using T = BeltDriveType;

struct TeethCase {
  const BeltDriveType& type;
  double speed;
  int expected;
};

void expectTeeth(std::initializer_list<TeethCase> cases) {
  for (const TeethCase& c : cases) {
    EXPECT_EQ(BeltDriveUtils::getWarnTeeth(c.type, c.speed), c.expected)
        << c.type.name() << " at " << c.speed << " rpm";
  }
}

TEST(GetWarnTeethTest, UpToBandsIncludeTheirLimit) {
  expectTeeth({
      {T::stNaTalvyn5M, 0, 12},          {T::stNaTalvyn5M, 300, 12},
      {T::stNaTalvyn5M, 300.01, 18},     {T::stNaTalvyn5M, 12000, 40},
      {T::stNaTalvyn5M, 12000.01, 1000}, {T::stNaTalvyn20M, 1800, 48},
      {T::stNaTalvyn20M, 1800.01, 1000}, {T::stNaZentorXL, 15000, 26},
      {T::stNaZentorXL, 15000.01, 1000}, {T::stNaZentorL, 7800, 23},
      {T::stNaZentorL, 7800.01, 25},     {T::stNaZentorL, 15000, 25},
      {T::stNaZentorL, 15000.01, 1000},  {T::stNaZentorXH, 1000, 23},
      {T::stNaZentorXH, 1000.01, 25},    {T::stNaZentorXH, 4600, 30},
      {T::stNaZentorXH, 4600.01, 1000},  {T::stNaZentorXXH, 3000, 29},
      {T::stNaZentorXXH, 3000.01, 31},   {T::stNaZentorXXH, 4000.01, 1000},
  });
}

TEST(GetWarnTeethTest, SecondShapeSectionsShareTheirRows) {
  expectTeeth({
      {T::stNaQuessar8M, 870, 18},
      {T::stNaBrenzo8XVP, 870.01, 20},
      {T::stNaLumethC8M, 10000, 38},
      {T::stNaQuessar8M, 10000.01, 1000},
      {T::stNaLumethC14M, 700, 24},
      {T::stNaBrenzo14XVP, 700.01, 26},
      {T::stNaQuessar14M, 8000, 48},
      {T::stNaLumethC14M, 8000.01, 1000},
  });
}

TEST(GetWarnTeethTest, FirstShape8MAnd14MUseBelowAndFromBands) {
  expectTeeth({
      {T::stNaMorvath8M, 1999, 22},
      {T::stNaMorvath8M, 2000, 28},
      {T::stNaMorvath8M, 2499.99, 28},
      {T::stNaMorvath8M, 2500, 30},
      {T::stNaMorvath8M, 3000, 30},
      {T::stNaMorvath8M, 3001, 32},
      {T::stNaTalvyn8M, 2000, 28},
      {T::stNaTalvyn8M, 5000, 40},
      {T::stNaTalvyn8M, 5000.01, 1000},
      {T::stNaMorvath14M, 1599.99, 28},
      {T::stNaMorvath14M, 1600, 29},
      {T::stNaTalvyn14M, 1750, 30},
      {T::stNaMorvath14M, 3999, 38},
      {T::stNaMorvath14M, 4000, 1000},
      {T::stNaTalvyn14M, 9000, 1000},
  });
}

TEST(GetWarnTeethTest, ZentorHKeepsItsLastLimitAboveTenThousand) {
  // Never relaxed below 28 up to 15000 rpm; not permissible beyond, like XL and L.
  expectTeeth({
      {T::stNaZentorH, 9000.01, 28},
      {T::stNaZentorH, 10000, 28},
      {T::stNaZentorH, 10500, 28},
      {T::stNaZentorH, 12500, 28},
      {T::stNaZentorH, 15000, 28},
      {T::stNaZentorH, 15000.01, 1000},
      {T::stNaZentorH, 20000, 1000},
      {T::stNaZentorXL, 15000.01, 1000},
      {T::stNaZentorL, 15000.01, 1000},
  });
}

TEST(GetWarnTeethTest, OnlySynchronousSectionsHaveLimits) {
  const std::set<int> sync = {133, 134, 135, 136, 137, 138, 139, 140, 141,
                              142, 143, 144, 145, 146, 147, 155, 156};
  for (const BeltDriveType& type : BeltDriveType::values()) {
    for (double speed : {0.0, 1000.0, 5000.0, 20000.0}) {
      const int teeth = BeltDriveUtils::getWarnTeeth(type, speed);
      if (sync.count(type.code)) {
        EXPECT_GE(teeth, 10) << type.name() << " at " << speed;
      } else {
        EXPECT_EQ(teeth, 0) << type.name() << " at " << speed;
      }
    }
  }
}

}  // namespace
}  // namespace quorvane

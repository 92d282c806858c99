#include "quorvane_belt_data/calculation/sprocket_tooth_limits.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane {
namespace {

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
      {BDT::stNaTalvyn5M, 0, 12},          {BDT::stNaTalvyn5M, 300, 12},
      {BDT::stNaTalvyn5M, 300.01, 18},     {BDT::stNaTalvyn5M, 12000, 40},
      {BDT::stNaTalvyn5M, 12000.01, 1000}, {BDT::stNaTalvyn20M, 1800, 48},
      {BDT::stNaTalvyn20M, 1800.01, 1000}, {BDT::stNaZentorXL, 15000, 26},
      {BDT::stNaZentorXL, 15000.01, 1000}, {BDT::stNaZentorL, 7800, 23},
      {BDT::stNaZentorL, 7800.01, 25},     {BDT::stNaZentorL, 15000, 25},
      {BDT::stNaZentorL, 15000.01, 1000},  {BDT::stNaZentorXH, 1000, 23},
      {BDT::stNaZentorXH, 1000.01, 25},    {BDT::stNaZentorXH, 4600, 30},
      {BDT::stNaZentorXH, 4600.01, 1000},  {BDT::stNaZentorXXH, 3000, 29},
      {BDT::stNaZentorXXH, 3000.01, 31},   {BDT::stNaZentorXXH, 4000.01, 1000},
  });
}

TEST(GetWarnTeethTest, SecondShapeSectionsShareTheirRows) {
  expectTeeth({
      {BDT::stNaQuessar8M, 870, 18},
      {BDT::stNaBrenzo8XVP, 870.01, 20},
      {BDT::stNaLumethC8M, 10000, 38},
      {BDT::stNaQuessar8M, 10000.01, 1000},
      {BDT::stNaLumethC14M, 700, 24},
      {BDT::stNaBrenzo14XVP, 700.01, 26},
      {BDT::stNaQuessar14M, 8000, 48},
      {BDT::stNaLumethC14M, 8000.01, 1000},
  });
}

TEST(GetWarnTeethTest, FirstShape8MAnd14MUseBelowAndFromBands) {
  expectTeeth({
      {BDT::stNaMorvath8M, 1999, 22},
      {BDT::stNaMorvath8M, 2000, 28},
      {BDT::stNaMorvath8M, 2499.99, 28},
      {BDT::stNaMorvath8M, 2500, 30},
      {BDT::stNaMorvath8M, 3000, 30},
      {BDT::stNaMorvath8M, 3001, 32},
      {BDT::stNaTalvyn8M, 2000, 28},
      {BDT::stNaTalvyn8M, 5000, 40},
      {BDT::stNaTalvyn8M, 5000.01, 1000},
      {BDT::stNaMorvath14M, 1599.99, 28},
      {BDT::stNaMorvath14M, 1600, 29},
      {BDT::stNaTalvyn14M, 1750, 30},
      {BDT::stNaMorvath14M, 3999, 38},
      {BDT::stNaMorvath14M, 4000, 1000},
      {BDT::stNaTalvyn14M, 9000, 1000},
  });
}

TEST(GetWarnTeethTest, ZentorHKeepsItsLastLimitAboveTenThousand) {
  // Never relaxed below 28 up to 15000 rpm; not permissible beyond, like XL and L.
  expectTeeth({
      {BDT::stNaZentorH, 9000.01, 28},
      {BDT::stNaZentorH, 10000, 28},
      {BDT::stNaZentorH, 10500, 28},
      {BDT::stNaZentorH, 12500, 28},
      {BDT::stNaZentorH, 15000, 28},
      {BDT::stNaZentorH, 15000.01, 1000},
      {BDT::stNaZentorH, 20000, 1000},
      {BDT::stNaZentorXL, 15000.01, 1000},
      {BDT::stNaZentorL, 15000.01, 1000},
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

#include "quorvane_belt_data/calculation/motor_standards.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quorvane {
namespace {

struct NemaCase {
  const char* what;
  int selector;
  double speed;
  double power;
  double expected;
};

void expectNema(std::initializer_list<NemaCase> cases) {
  for (const NemaCase& c : cases) {
    EXPECT_DOUBLE_EQ(BeltDriveUtils::getNema(c.selector, c.speed, c.power), c.expected) << c.what;
  }
}

TEST(GetNemaTest, HorsepowerRows) {
  expectNema({NemaCase{"0.37 kW is 0.496 hp, rounds to 0.50: row 1", 2, 900, 0.37, 55.88},
              NemaCase{"0.373 kW is 0.5002 hp, rounds to 0.50: row 1", 2, 900, 0.373, 55.88},
              NemaCase{"0.38 kW is 0.51 hp: row 2", 2, 900, 0.38, 60.96},
              NemaCase{"149.99 hp stays in row 20", 2, 1500, 111.85, 266.7},
              NemaCase{"150.01 hp is row 21", 2, 1500, 111.86, 335.28},
              NemaCase{"112 kW is above 150 hp: row 21", 2, 1500, 112, 335.28},
              NemaCase{"zero power is row 1", 3, 600, 0, 55.88}});
}

TEST(GetNemaTest, SpeedClasses) {
  expectNema({NemaCase{"900 rpm is class 1", 2, 900, 70, 304.8},
              NemaCase{"just above 900 rpm is class 2", 2, 900.01, 70, 254},
              NemaCase{"1200 rpm is class 2", 2, 1200, 70, 254},
              NemaCase{"just above 1200 rpm is class 3", 2, 1200.01, 70, 218.44},
              NemaCase{"1800 rpm is class 3", 2, 1800, 70, 218.44},
              NemaCase{"just above 1800 rpm is class 4", 2, 1800.01, 70, 111.76}});
}

TEST(GetNemaTest, Selectors) {
  expectNema({NemaCase{"selector 1 reduces set 1 by 0.9", 1, 1450, 1.5, 60.96 * 0.9},
              NemaCase{"selector 2 is set 1", 2, 3000, 3, 60.96},
              NemaCase{"selector 3 is set 2", 3, 3000, 3, 66.04},
              NemaCase{"set 2 differs in row 18", 3, 1000, 70, 279.4},
              NemaCase{"selector 0 gives 0", 0, 1450, 1.5, 0},
              NemaCase{"selector 4 gives 0", 4, 1450, 1.5, 0},
              NemaCase{"negative selector gives 0", -1, 1450, 1.5, 0}});
}

struct EuCase {
  const char* what;
  double speed;
  double power;
  double expected;
};

void expectEu(std::initializer_list<EuCase> cases) {
  for (const EuCase& c : cases) {
    EXPECT_DOUBLE_EQ(BeltDriveUtils::getEUMotorStandard(c.speed, c.power), c.expected) << c.what;
  }
}

TEST(GetEUMotorStandardTest, Rows) {
  expectEu({EuCase{"4 kW at 1500 rpm: row 4, 1000-1500 column", 1500, 4, 71},
            EuCase{"4.01 kW at 1501 rpm: row 5, column above 1500", 1501, 4.01, 67},
            EuCase{"2 kW belongs to row 1", 2000, 2, 50},
            EuCase{"just above 2 kW is row 2", 2000, 2.01, 56},
            EuCase{"93 kW belongs to row 16", 1200, 93, 380},
            EuCase{"200 kW at 700 rpm", 700, 200, 400},
            EuCase{"zero power is row 1", 3000, 0, 50}});
}

TEST(GetEUMotorStandardTest, SpeedColumns) {
  expectEu({EuCase{"750 rpm is the slowest column", 750, 11, 140},
            EuCase{"just above 750 rpm", 750.01, 11, 125}, EuCase{"1000 rpm", 1000, 11, 125},
            EuCase{"just above 1000 rpm", 1000.01, 11, 106}, EuCase{"1500 rpm", 1500, 11, 106},
            EuCase{"just above 1500 rpm", 1500.01, 11, 90}});
}

}  // namespace
}  // namespace quorvane

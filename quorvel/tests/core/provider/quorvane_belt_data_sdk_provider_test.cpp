#include "provider/quorvane_belt_data_sdk_provider.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "support/belt_session.h"

namespace quorvel {
namespace {

class ProviderTest : public ::testing::Test {
 protected:
  std::shared_ptr<quorvane::QuorvaneBeltData> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
};

TEST_F(ProviderTest, PulleyAndDirectionTextsMapAsDocumented) {
  provider.initBeltDrive({BeltDriveType::stNaClassicalA}, DriveDesignType::existingTwoPulleyVBelt);
  struct Case {
    const char* pulley;
    int index;
  };
  for (const Case& c : {Case{"DriveR", 0}, Case{"DriveN", 1}, Case{"driver", 1}, Case{"", 1}}) {
    provider.setAdjustablePulley(c.pulley);
    EXPECT_EQ(provider.getBeltDrive()->belt.adjustableIndex, c.index) << c.pulley;
  }
  // Only the exact text turns clockwise; the engine takes any other text as anticlockwise.
  for (const char* text : {"Counter-Clockwise", "clockwise", ""}) {
    EXPECT_NO_THROW(provider.setDriveDirection(text));
  }
}

TEST_F(ProviderTest, CalculateDataReversesTheArgumentOrderOnTheWayThrough) {
  provider.initBeltDrive({BeltDriveType::stNaTalvyn8M}, DriveDesignType::newDriveDesign);
  const BeltDriveXY* drive = provider.calculateData(1750, 875, 800);
  const auto f = QuorvaneBeltDataSdkProvider::figuresOf(drive);
  EXPECT_DOUBLE_EQ(f.driveRSpeed, 1750);
  EXPECT_DOUBLE_EQ(f.driveNSpeed, 875);
  EXPECT_NEAR(f.centerDistance, 800, 1e-9);
}

TEST_F(ProviderTest, EveryDriveReturnedIsTheOneSessionDrive) {
  BeltDriveXY* set =
      provider.initBeltDrive({BeltDriveType::stNaTalvyn8M}, DriveDesignType::newDriveDesign);
  const auto before = QuorvaneBeltDataSdkProvider::figuresOf(set);
  EXPECT_EQ(provider.clearBeltDrive(), set);
  EXPECT_EQ(provider.calculateData(1750, 1750, 700), set);
  EXPECT_EQ(provider.getBeltDrive(), &data->beltDataManger.beltDrive);
  EXPECT_NE(QuorvaneBeltDataSdkProvider::figuresOf(set).centerDistance, before.centerDistance);
}

TEST_F(ProviderTest, DesignTypeSelectsTheSolutionType) {
  struct Case {
    DriveDesignType type;
    quorvane::TSolutionType expected;
  };
  for (const Case& c :
       {Case{DriveDesignType::newDriveDesign, quorvane::TSolutionType::stMultipleGen},
        Case{DriveDesignType::existingTwoPulleyVBelt, quorvane::TSolutionType::stSpecific},
        Case{DriveDesignType::existingTowPulleySynchronousBelt,
             quorvane::TSolutionType::stSpecific}}) {
    EXPECT_EQ(provider.initBeltDrive({BeltDriveType::stNaClassicalA}, c.type)->solutionType,
              c.expected);
  }
}

TEST_F(ProviderTest, CalculationCompletesLaterWithRowsAndRejectionsTogether) {
  provider.initBeltDrive({BeltDriveType::stNaTalvyn8M}, DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  NewDriveInputs inputs{.drivenShaftSize = "-1",
                        .driverShaftSize = "-1",
                        .shaftUnit = "mm",
                        .motorStandard = false,
                        .centreDistance = 800,
                        .drivenSpeed = 875,
                        .driverSpeed = 1750,
                        .energyCost = 0.15,
                        .hoursPerWeek = 168,
                        .takeUpTravel = 65,
                        .drivenMaxDiameter = 0,
                        .drivenMaxWidth = 0,
                        .driverMaxDiameter = 0,
                        .driverMaxWidth = 0,
                        .drivenSpeedPlusTolerance = 3,
                        .installationTravel = 65,
                        .drivenSpeedMinusTolerance = 3,
                        .power = 7.5,
                        .syncServiceFactor = 1.7,
                        .vBeltServiceFactor = 1.2,
                        .weeksPerYear = 52};
  auto first = provider.calculateResult(inputs);
  auto second = provider.calculateResult(inputs);
  // The caller's step ends before the calculation's result exists.
  EXPECT_FALSE(first.isReady());
  const CalculationOutcome a = QCoro::waitFor(first);
  const CalculationOutcome b = QCoro::waitFor(second);
  EXPECT_FALSE(a.rows.empty());
  EXPECT_EQ(a.rows.size(), b.rows.size());
  // Serialised runs give each outcome its own, identical counters.
  EXPECT_EQ(a.rejections, b.rejections);
}

TEST_F(ProviderTest, DiameterListsReadEveryTextAsANumber) {
  provider.initBeltDrive({BeltDriveType::stNaClassicalA}, DriveDesignType::existingTwoPulleyVBelt);
  const auto list = provider.getDriveRDiameterList();
  ASSERT_FALSE(list.empty());
  for (double d : list) EXPECT_GE(d, 0);
}

}  // namespace
}  // namespace quorvel

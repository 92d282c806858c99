// One belt data facade over the packed sample catalogues for the whole test program, and a
// fresh design session for each test (the adapter and its session are reset by re-creating
// the facade's session).
#pragma once

#include <memory>
#include <string>

#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "support/test_assets.h"

namespace quorvel::testing {

inline std::shared_ptr<quorvane::QuorvaneBeltData> sampleBeltData() {
  static const bool loaded = [] {
    quorvane::test_support::loadSampleCatalogues();
    return true;
  }();
  (void)loaded;
  return std::shared_ptr<quorvane::QuorvaneBeltData>(quorvane::QuorvaneBeltData::create());
}

// An installed classical drive: 75 mm driving 450 mm on one A belt, its driven pulley adjustable.
inline quorvane::ExistingDriveInputs installedClassicalA(const std::string& centreDistanceMm) {
  return quorvane::ExistingDriveInputs{.widthGroove = "1",
                                       .dimensionKey = "centerDistance",
                                       .dimensionValue = centreDistanceMm,
                                       .clockwise = true,
                                       .drivenAdjustable = true,
                                       .flanged = false,
                                       .drivenDiameter = 450,
                                       .driverDiameter = 75,
                                       .energyCost = 0.06,
                                       .hoursPerWeek = 168,
                                       .power = 5.5,
                                       .syncServiceFactor = 1.7,
                                       .vBeltServiceFactor = 1.2,
                                       .weeksPerYear = 52};
}

// A new drive: 7.5 kW from 1750 to 875 rev/min at 800 mm centres, free shafts and sizes, the
// factors 1.7 (synchronous) and 1.2 (V-belt).
inline quorvane::NewDriveInputs halfSpeedDrive() {
  return quorvane::NewDriveInputs{.drivenShaftSize = "-1",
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
}

}  // namespace quorvel::testing

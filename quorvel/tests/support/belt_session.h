// One belt data facade over the packed sample catalogues for the whole test program, and a
// fresh design session for each test (the adapter and its session are reset by re-creating
// the facade's session).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/provider/belt_library.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "support/belt_sections.h"
#include "support/test_assets.h"

namespace quorvel {

// The session drive itself, for checks that need more than its figures.
using BeltDriveXY = quorvane::BeltDriveXY;

// Reaches the design adapter's session drive, which screens and holders never see, through the
// door's own accessor.
struct SessionTesting {
  // A copy of the whole session drive, with records of its own.
  static BeltDriveXY driveCopy(const QuorvaneBeltDataSdkProvider& provider) {
    BeltDriveXY copy = provider.library()->session().beltDrive;
    for (quorvane::PulleyXY& pulley : copy.pulleys) {
      pulley.origin = std::make_shared<quorvane::Point>(*pulley.origin);
      pulley.serviceFactor = std::make_shared<quorvane::Point>(*pulley.serviceFactor);
      pulley.span = std::make_shared<quorvane::SpanXY>(*pulley.span);
      pulley.arc = std::make_shared<quorvane::ArcXY>(*pulley.arc);
      pulley.tensioner = std::make_shared<quorvane::TensionerXY>(*pulley.tensioner);
    }
    return copy;
  }

  // Changes the session drive as an edit would (queued behind a running calculation): for a
  // drive no form input gives.
  static void changeDrive(QuorvaneBeltDataSdkProvider& provider,
                          std::function<void(BeltDriveXY&)> change) {
    provider.editLibrary("changeDrive", [change = std::move(change)](BeltLibrary& library) {
      change(library.session().beltDrive);
    });
  }
};

}  // namespace quorvel

namespace quorvel::testing {

// A fresh library facade over the sample catalogues (loaded once for the test program).
inline std::shared_ptr<BeltLibrary> sampleBeltData() {
  static const bool loaded = [] {
    quorvane::test_support::loadSampleCatalogues();
    return true;
  }();
  (void)loaded;
  return std::make_shared<BeltLibrary>(
      std::shared_ptr<quorvane::QuorvaneBeltData>(quorvane::QuorvaneBeltData::create()));
}

// An installed classical drive: 75 mm driving 450 mm on one A belt, its driven pulley adjustable.
inline ExistingDriveInputs installedClassicalA(const std::string& centreDistanceMm) {
  return ExistingDriveInputs{.widthGroove = "1",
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
inline NewDriveInputs halfSpeedDrive() {
  return NewDriveInputs{.drivenShaftSize = "-1",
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

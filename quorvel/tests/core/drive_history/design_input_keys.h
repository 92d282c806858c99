// The order in which the drive-history service takes a saved project's design inputs: what the
// record's wire form writes, read back in the same order.
#pragma once

#include <string>
#include <vector>

namespace quorvel_test {

// A new drive's inputs.
inline const std::vector<std::string> kNewDriveInputKeys = {
    "isElectricMotorStandard",
    "driveRSpeed",
    "driveNSpeed",
    "powerLoad",
    "centerDistance",
    "serviceFactorSynchronousBelt",
    "serviceFactorVBelt",
    "serviceFactorOperatingCondition",
    "serviceFactorDriveRId",
    "serviceFactorDriveNId",
    "minCCTravelDistance",
    "maxCCTravelDistance",
    "maxDriveRDiameter",
    "maxDriveNDiameter",
    "maxDriveRWidth",
    "maxDriveNWidth",
    "driveRShaftSize",
    "driveRShaftUnit",
    "driveNShaftSize",
    "driveNShaftUnit",
    "driveNSpeedPositiveTolerance",
    "driveNSpeedNegativeTolerance",
    "maxDriveWidthUnit",
    "maxDriveDiameterUnit",
    "cCTravelDistanceUnit",
    "centerDistanceUnit",
    "powerLoadUnit",
};

// An existing drive's inputs.
inline const std::vector<std::string> kExistingDriveInputKeys = {
    "isVBelt",
    "driveRFlanged",
    "driveNFlanged",
    "isClockWise",
    "serviceFactorSynchronousBelt",
    "serviceFactorVBelt",
    "serviceFactorOperatingCondition",
    "serviceFactorDriveRId",
    "serviceFactorDriveNId",
    "driveRDiameter",
    "driveNDiameter",
    "driveRSpeed",
    "driveNSpeed",
    "adjustablePulleyIndex",
    "beltWidth",
    "beltGrooves",
    "centerDistance",
    "stockBeltLength",
    "actualBeltLength",
    "powerLoad",
    "distanceOrBeltLengthCalculationType",
    "powerLoadUnit",
    "driveDiameterUnit",
    "beltWidthUnit",
    "distanceOrBeltLengthCalculationTypeUnit",
};

}  // namespace quorvel_test

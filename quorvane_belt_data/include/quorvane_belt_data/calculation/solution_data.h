#pragma once

// One calculated drive solution: a plain record, built once with every field given.

#include <optional>
#include <string>

#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/tuples.h"

namespace quorvane {

struct SolutionData {
  std::string beltTypeName;
  std::string beltPartNumber;
  double driveRDiameter = 0;  // tooth count (synchronous) or diameter, mm (friction)
  double driveNDiameter = 0;
  double driveNSpeed = 0;    // rpm, whole
  double beltSpeed = 0;      // ft/min
  double overallLength = 0;  // mm
  double annualEnergy = 0;
  double noiseLevel = 0;  // dB(A); -1 when not calculated
  double actualServiceFactor = 0;
  double overallWidth = 0;    // mm
  std::string bushing;        // driver fit "/" driven fit
  double driveCost = 0;       // -1 when a price is missing
  double centerDistance = 0;  // mm
  bool isReducedLife = false;
  BeltDriveType beltDriveType = BeltDriveType::stDravikA;
  Tuple2<double, double> power;  // (transmitted, rated), kW
  double requiredServiceFactor = 0;
  double energyCost = 0;
  Tuple2<double, double> operatingHubLoad;
  Tuple2<double, double> installationHubLoad;
  Tuple2<double, double> installationTension;  // (new belt, run-in), N
  Tuple2<double, double> tensionForce;         // (new belt, run-in), N
  double tensionDeflection = 0;                // mm
  double spanLength = 0;                       // mm
  double driveRSpeed = 0;                      // rpm
  Tuple2<double, double> tensionFrequency;     // (new belt, run-in), Hz
  Tuple2<double, double> flangeDiameters;
  Tuple2<double, double> pulleyWidths;
  Tuple2<double, double> beltCountAndWidth;
  Tuple2<double, double> pulleyWeights;
  Tuple2<std::string, std::string> shaftSizes;
  Tuple2<double, double> centerDistanceAllowances;  // (take-up, slack-off), mm
  std::optional<Tuple2<double, double>> pitchDiameters;
  std::optional<Tuple2<std::string, std::string>> pulleyPartNames;
  bool isFriction = false;
  Tuple2<bool, bool> flangedPulleys;
  std::string warnings;
  Tuple3<std::string, std::string, std::string> sapNumbers;
};

}  // namespace quorvane

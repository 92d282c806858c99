#pragma once

#include <string>

#include "quorvane_belt_data/models/tuples.h"

namespace quorvane {

// Flat data of the drive-layout and belt-tensioning report pages, built from one solution row.
// Pairs hold (driver, driven) unless noted.
struct PdfData {
  std::string categoryName{};
  bool isFriction = false;
  double powerLoad = 0;            // kW
  double operatingHubLoad = 0;     // vector length, N
  double installationHubLoad = 0;  // vector length, N
  double requiredServiceFactor = 0;
  double actualServiceFactor = 0;
  double centerDistance = 0;  // mm
  double noiseLevel = 0;      // dB(A)
  double annualEnergy = 0;
  double energyCost = 0;
  double beltSpeed = 0;                              // ft/min
  std::string beltMass{};                            // kg/m, three decimals
  Tuple2<double, double> pulleySpeeds{0, 0};         // rpm
  Tuple2<double, double> installationTension{0, 0};  // (new belt, run-in), N
  Tuple2<double, double> pulleySizes{0, 0};          // tooth counts or diameters
  Tuple2<double, double> tensionForce{0, 0};         // (new belt, run-in), N
  Tuple2<double, double> flangeDiameters{0, 0};      // mm; -1 where a pulley shows no flange
  double tensionDeflection = 0;                      // mm
  Tuple2<double, double> pulleyWidths{0, 0};         // mm
  double spanLength = 0;                             // mm
  Tuple2<double, double> tensionFrequency{0, 0};     // (new belt, run-in), Hz
  double toothPitch = 0;                             // mm
  Tuple2<double, double> pitchDiameters{0, 0};       // mm; (-1, -1) when the row has none
  Tuple2<std::string, std::string> sprocketPartNumbers{"", ""};
  std::string beltPartNumber{};
  Tuple2<std::string, std::string> bushingPartNumbers{"", ""};
  double powerRating = 0;  // kW
  Tuple2<std::string, std::string> shaftSizes{"", ""};
  Tuple2<double, double> pulleyWeights{0, 0};             // kg
  Tuple2<double, double> centerDistanceAllowances{0, 0};  // (take-up, slack-off), mm
  Tuple3<std::string, std::string, std::string> sapNumbers{"", "", ""};
  std::string notes{};
};

}  // namespace quorvane

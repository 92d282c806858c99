// The report data of one solution and a result row as the door hands them out: plain values, so
// that the report pages never see the belt library. Lengths in mm, forces in N, powers in kW,
// weights in kg.
#pragma once

#include <QString>
#include <QVariantMap>

namespace quorvel {

template <typename T>
struct ReportPair {
  T item1{};  // driver (DriveR), or new installed belt
  T item2{};  // driven (DriveN), or 24-hour run-in
};

struct ReportTriple {
  QString item1;  // driver pulley
  QString item2;  // driven pulley
  QString item3;  // belt
};

// Data of the drive layout and belt tensioning pages.
struct ReportData {
  QString categoryName;
  bool isFriction = false;
  double powerLoad = 0;
  double operatingHubLoad = 0;
  double installationHubLoad = 0;
  double requiredServiceFactor = 0;
  double actualServiceFactor = 0;
  double centerDistance = 0;
  double noiseLevel = 0;  // -1 when not calculated
  double annualEnergy = 0;
  double energyCost = 0;
  double beltSpeed = 0;  // ft/min
  QString beltMass;      // kg/m, already as text
  ReportPair<double> pulleySpeeds;
  ReportPair<double> installationTension;
  ReportPair<double> pulleySizes;  // tooth counts, or datum diameters in mm
  ReportPair<double> tensionForce;
  ReportPair<double> flangeDiameters;  // -1 where there is no flange
  double tensionDeflection = 0;
  ReportPair<double> pulleyWidths;
  double spanLength = 0;
  ReportPair<double> tensionFrequency;
  double toothPitch = 0;
  ReportPair<double> pitchDiameters;
  ReportPair<QString> sprocketPartNumbers;
  QString beltPartNumber;
  ReportPair<QString> bushingPartNumbers;
  double powerRating = 0;
  ReportPair<QString> shaftSizes;
  ReportPair<double> pulleyWeights;
  ReportPair<double> centerDistanceAllowances;  // (take-up increase, installation reduction)
  ReportTriple sapNumbers;
  QString notes;
  bool isDriveNAdjustable = true;  // which pulley the drawing marks with the travel arrow
};

// One row of the result table report.
struct ReportSolutionRow {
  QString beltTypeName;
  QString beltPartNumber;
  double driveRDiameter = 0;
  double driveNDiameter = 0;
  QString bushing;
  double annualEnergy = 0;
  double centerDistance = 0;
  double driveNSpeed = 0;
  double actualServiceFactor = 0;
  double noiseLevel = 0;
  double beltSpeed = 0;
  double overallWidth = 0;
  double overallLength = 0;
  double driveCost = 0;  // -1 when a price is missing
  bool isReducedLife = false;
  bool isFriction = false;
};

// The caller's settings: the profile entries ("company", "designation", "firstName",
// "lastname"), "customerInfo" and the units "dimension", "power" and "force".
using ReportSettings = QVariantMap;

}  // namespace quorvel

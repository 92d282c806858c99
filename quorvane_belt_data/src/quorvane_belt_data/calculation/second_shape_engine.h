#pragma once

// What the Brenzo, Lumeth and Quessar engines add to the shared synchronous algorithm: pulley
// details with drawing and G-factor, and the rating inputs the three lines share. Their
// switches (bushing torque check of strict runs, no speed-up step for ratios from 0.571428571 to
// below 0.8, flange diameters from the row) are on their cards (`line_cards.h`).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

class SyncBeltData;
struct RecommendedPulleyDiameter;

class SecondShapeEngine : public SynchronousEngine {
 public:
  void _processDrive(PulleyXY& pulley, const SyncBeltData& beltData, BeltDriveXY& drive, int column,
                     int row, const BeltDriveType& type) override;
  void _setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive) override;

 protected:
  // The recommended row at `row` of the section; a position outside the section is a fault of
  // the caller.
  static const RecommendedPulleyDiameter& recommendedRow(const SyncBeltData& beltData,
                                                         const BeltDriveType& type, int row);
  // Entry `column` of a list column of a recommended row, as parseLenient reads it (from the
  // numbers read at load) or as text: 0 or "" when the list is empty; a non-empty list without
  // that entry is a catalogue error naming section and column.
  static double listNumber(std::span<const double> numbers, int column, const BeltDriveType& type,
                           const char* columnName);
  static std::string listText(const TextList& list, int column, const BeltDriveType& type,
                              const char* columnName);
  static double priceEntry(const std::vector<double>& list, int column, const BeltDriveType& type,
                           const char* columnName);
  // The article number must exist for every pulley variant.
  static std::string sapEntry(const RecommendedPulleyDiameter& row, int column,
                              const BeltDriveType& type);
};

// Inputs of the three line ratings: faster speed, smaller diameter, tooth count of the small
// pulley and the two correction factors. The tooth count is none when it cannot be counted (no
// pitch); the corrections are not a number when the teeth in mesh cannot be counted.
struct SecondShapeRatingInputs {
  double n = 0;  // rpm
  double d = 0;  // mm
  std::optional<double> teeth;
  double teethCorrection = 0;
  double lengthCorrection = 0;
};

SecondShapeRatingInputs secondShapeRatingInputs(const BeltDriveXY& drive,
                                                const SyncBeltData& beltData,
                                                const BeltDriveType& type,
                                                const std::vector<BeltDriveType>& belts);

// The first entry of a coefficient list; a list without entries is a catalogue error.
double firstCoefficient(const TextList& list, const BeltDriveType& type, const char* columnName);

}  // namespace quorvane

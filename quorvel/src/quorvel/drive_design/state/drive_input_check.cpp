/*
 * Finds the first input of a design that lies outside its permitted range and returns the message
 * for it. The values are gathered into one list with the unit each is entered in, first those
 * shared by both kinds of drive, then those of the kind at hand. The list is then checked in that
 * order, so its order decides which message the user sees when several inputs are wrong.
 */
#include "quorvel/drive_design/state/drive_input_check.h"

#include <initializer_list>
#include <optional>

#include "quorvel/drive_design/models/input_range_check.h"

namespace quorvel {

namespace {

// Filled by position in the lists below, so the order of the fields matters. An empty unit marks a
// plain number such as a speed or a tooth count.
struct Checked {
  DriveInput input;
  std::optional<double> value;  // none: not given, nothing to check
  InputUnit unit;
};

}  // namespace

// An empty result means that no gathered input was refused.
QString outOfRangeInput(const DriveDesignState& s) {
  const PowerUnit load = s.loadUnit();
  const LengthUnit cd = s.lengthUnitOf(DriveSpecField::centerDistance);
  std::vector<Checked> checks{
      {DriveInput::driveRSpeed, s.driveRSpeed, {}},
      {DriveInput::load, s.engineLoad, load},
      {DriveInput::hoursPerWeek, s.hoursPerWeek, {}},
      {DriveInput::weeksPerYear, s.weeksPerYear, {}},
      {DriveInput::energyCost, s.energyCost, {}},
  };
  if (!s.isExisting()) {
    checks.insert(checks.end(),
                  {
                      {DriveInput::driveNSpeed, s.driveNSpeed, {}},
                      {DriveInput::centerDistance, s.centerDistance, cd},
                      {DriveInput::serviceFactor, s.serviceFactorSynchronous, {}},
                      {DriveInput::serviceFactor, s.serviceFactorVBelt, {}},
                      {DriveInput::travel, s.minCCTravelDistance,
                       s.lengthUnitOf(DriveSpecField::minCCTravelDistance)},
                      {DriveInput::travel, s.maxCCTravelDistance,
                       s.lengthUnitOf(DriveSpecField::maxCCTravelDistance)},
                      {DriveInput::maxDiameter, s.maxDriveRDiameter,
                       s.lengthUnitOf(DriveSpecField::maxDriveRDiameter)},
                      {DriveInput::maxDiameter, s.maxDriveNDiameter,
                       s.lengthUnitOf(DriveSpecField::maxDriveNDiameter)},
                      {DriveInput::maxWidth, s.maxDriveRWidth,
                       s.lengthUnitOf(DriveSpecField::maxDriveRWidth)},
                      {DriveInput::maxWidth, s.maxDriveNWidth,
                       s.lengthUnitOf(DriveSpecField::maxDriveNWidth)},
                      {DriveInput::speedTolerance, s.driveNSpeedPositiveTolerance, {}},
                      {DriveInput::speedTolerance, s.driveNSpeedNegativeTolerance, {}},
                  });
  } else {
    const bool sync = s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
    // One unit serves both pulleys, as the unit switch changes the two diameters together. Tooth
    // counts have none.
    const InputUnit diameter =
        sync ? InputUnit{} : InputUnit{s.lengthUnitOf(DriveSpecField::driveRDiameter)};
    // Just the service factor of the drive's own belt kind is looked at; the other may hold
    // anything.
    checks.insert(
        checks.end(),
        {
            {DriveInput::serviceFactor,
             sync ? s.serviceFactorSynchronous : s.serviceFactorVBelt,
             {}},
            {DriveInput::pulleyDiameterOrTeeth, s.selectedDriveRDiameterOrTeeth, diameter},
            {DriveInput::pulleyDiameterOrTeeth, s.selectedDriveNDiameterOrTeeth, diameter},
        });
    // Only the quantity the calculation starts from is checked. With the stock length chosen,
    // neither of these two is.
    if (s.driveSpecForCalculation == DriveSpecTypeForCalculation::centerDistance) {
      checks.push_back({DriveInput::centerDistance, s.centerDistance, cd});
    } else if (s.driveSpecForCalculation == DriveSpecTypeForCalculation::actualBeltLength) {
      checks.push_back({DriveInput::beltLength, s.actualBeltLength, cd});
    }
  }
  for (const Checked& c : checks) {
    // A service factor left empty is skipped, not reported.
    if (!c.value) continue;
    QString message = rangeMessage(c.input, *c.value, c.unit);
    if (!message.isEmpty()) return message;
  }
  return {};
}

}  // namespace quorvel

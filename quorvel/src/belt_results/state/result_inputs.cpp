/*
 * Turns the drive design state into the calculator's inputs in two stages. newDriveRequestFrom
 * copies the state and converts the load and the lengths by the unit map, and toAdapterInputs then
 * maps the request to the calculator's field names and fills in default service factors. Units are
 * converted in the first stage only, so a request built elsewhere has to hold kilowatts and
 * millimetres already.
 */
#include "belt_results/state/result_inputs.h"

namespace quorvel {

namespace {

std::optional<std::string> unitEntry(const DriveDesignState& design, DriveSpecField field) {
  if (!design.fieldToUnitMap) return std::nullopt;
  auto it = design.fieldToUnitMap->find(field);
  if (it == design.fieldToUnitMap->end()) return std::nullopt;
  return it->second;
}

// Has a case for each field that newDriveRequestFrom converts. Any other field gives 0, so a newly
// converted one needs its case here.
double valueOf(const DriveDesignState& d, DriveSpecField field) {
  switch (field) {
    case DriveSpecField::load:
      return d.engineLoad;
    case DriveSpecField::centerDistance:
      return d.centerDistance;
    case DriveSpecField::minCCTravelDistance:
      return d.minCCTravelDistance;
    case DriveSpecField::maxCCTravelDistance:
      return d.maxCCTravelDistance;
    case DriveSpecField::maxDriveRDiameter:
      return d.maxDriveRDiameter;
    case DriveSpecField::maxDriveNDiameter:
      return d.maxDriveNDiameter;
    case DriveSpecField::maxDriveRWidth:
      return d.maxDriveRWidth;
    case DriveSpecField::maxDriveNWidth:
      return d.maxDriveNWidth;
    default:
      return 0;
  }
}

// The calculator receives "-1" for a size of "Unknown"; any other text, the empty one included,
// passes unchanged.
std::string shaftText(const std::string& size) {
  return size == "Unknown" ? "-1" : size;
}

}  // namespace

// Despite the name, the load becomes kilowatts: "Hp" is divided by kHpPerKw. For lengths, 10 with
// the unit "In" becomes 10 times kMmPerInch, while 10 with another unit stays 10.
double convertToMm(const DriveDesignState& design, DriveSpecField field) {
  const double value = valueOf(design, field);
  const auto unit = unitEntry(design, field);
  // Without a unit entry the value is taken as already metric.
  if (!unit) return value;
  if (field == DriveSpecField::load) return *unit == "Hp" ? value / kHpPerKw : value;
  return *unit == "In" ? value * kMmPerInch : value;
}

// The service factors are copied as optionals, so an unset one stays recognisable until
// toAdapterInputs picks the default. Speeds and tolerances are copied without conversion.
NewDriveRequest newDriveRequestFrom(const DriveDesignState& d) {
  NewDriveRequest r;
  r.serviceFactorVBelt = d.serviceFactorVBelt;
  r.serviceFactorSynchronous = d.serviceFactorSynchronous;
  r.driveRShaftSize = d.selectedDriveRShaftSize;
  r.driveNShaftSize = d.selectedDriveNShaftSize;
  // Shaft sizes are texts and are not converted, so their unit travels with them.
  r.shaftSizeUnit = unitEntry(d, DriveSpecField::driveShaftSize).value_or("Mm");
  r.driveRSpeed = d.driveRSpeed;
  r.driveNSpeed = d.driveNSpeed;
  r.centerDistance = convertToMm(d, DriveSpecField::centerDistance);
  r.speedTolerancePlus = d.driveNSpeedPositiveTolerance;
  r.speedToleranceMinus = d.driveNSpeedNegativeTolerance;
  r.load = convertToMm(d, DriveSpecField::load);
  r.maxDriveRDiameter = convertToMm(d, DriveSpecField::maxDriveRDiameter);
  r.maxDriveNDiameter = convertToMm(d, DriveSpecField::maxDriveNDiameter);
  r.maxDriveRWidth = convertToMm(d, DriveSpecField::maxDriveRWidth);
  r.maxDriveNWidth = convertToMm(d, DriveSpecField::maxDriveNWidth);
  r.minCCTravelDistance = convertToMm(d, DriveSpecField::minCCTravelDistance);
  r.maxCCTravelDistance = convertToMm(d, DriveSpecField::maxCCTravelDistance);
  r.hoursPerWeek = d.hoursPerWeek;
  r.weeksPerYear = d.weeksPerYear;
  r.energyCost = d.energyCost;
  r.isElectricMotorStandard = d.isElectricMotorStandard;
  return r;
}

NewDriveInputs toAdapterInputs(const NewDriveRequest& r) {
  // The braces zero the plain fields, so one that is not assigned below does not hold a random
  // value.
  NewDriveInputs in{};
  in.drivenShaftSize = shaftText(r.driveNShaftSize);
  in.driverShaftSize = shaftText(r.driveRShaftSize);
  in.shaftUnit = r.shaftSizeUnit;
  in.motorStandard = r.isElectricMotorStandard;
  in.centreDistance = r.centerDistance;
  in.drivenSpeed = r.driveNSpeed;
  in.driverSpeed = r.driveRSpeed;
  in.energyCost = r.energyCost;
  in.hoursPerWeek = r.hoursPerWeek;
  // The two travel limits change their names here: the maximum becomes the take-up travel and the
  // minimum, further down, the installation travel.
  in.takeUpTravel = r.maxCCTravelDistance;
  in.drivenMaxDiameter = r.maxDriveNDiameter;
  in.drivenMaxWidth = r.maxDriveNWidth;
  in.driverMaxDiameter = r.maxDriveRDiameter;
  in.driverMaxWidth = r.maxDriveRWidth;
  in.drivenSpeedPlusTolerance = r.speedTolerancePlus;
  in.installationTravel = r.minCCTravelDistance;
  in.drivenSpeedMinusTolerance = r.speedToleranceMinus;
  in.power = r.load;
  // An unset factor gets the same default that BeltResultCubit uses for an existing drive, whereas
  // a factor of 0 counts as set and is passed on.
  in.syncServiceFactor = r.serviceFactorSynchronous.value_or(kDefaultSyncServiceFactor);
  in.vBeltServiceFactor = r.serviceFactorVBelt.value_or(kDefaultVBeltServiceFactor);
  in.weeksPerYear = r.weeksPerYear;
  return in;
}

}  // namespace quorvel

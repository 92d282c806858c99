#include "quorvel/provider/belt_library.h"

#include <string>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/models/belt_category.h"
#include "quorvane_belt_data/models/belt_type.h"
#include "quorvane_belt_data/models/service_factor_drive_data.h"

namespace quorvel {

BeltCategory toValue(const quorvane::BeltCategory& category) {
  return BeltCategory{std::string(category.name()), category.displayName};
}

BeltDesignType toValue(const quorvane::BeltDesignType& family) {
  return BeltDesignType{std::string(family.name()), family.displayName};
}

BeltDriveType BeltDriveType::fromName(std::string_view name) {
  return toValue(quorvane::BeltDriveType::fromName(name));
}

const std::vector<BeltDesignType>& BeltDesignType::values() {
  static const std::vector<BeltDesignType> all = [] {
    std::vector<BeltDesignType> families;
    for (const auto& family : quorvane::BeltDesignType::values()) {
      families.push_back(toValue(family));
    }
    return families;
  }();
  return all;
}

BeltDriveType toValue(const quorvane::BeltDriveType& section) {
  return BeltDriveType{std::string(section.name()), section.code, section.shortName,
                       section.alternativeName};
}

quorvane::BeltDriveType toLibrary(const BeltDriveType& section) {
  return quorvane::BeltDriveType::fromCode(section.code);
}

BeltType toValue(const quorvane::BeltType& group) {
  BeltType value;
  if (group.category) value.category = toValue(*group.category);
  value.designType = toValue(group.designType);
  value.beltDriveTypes.reserve(group.beltDriveTypes.size());
  for (const auto& section : group.beltDriveTypes) value.beltDriveTypes.push_back(toValue(section));
  value.isDiscontinued = group.isDiscontinued;
  return value;
}

std::vector<BeltType> toValues(const std::vector<quorvane::BeltType>& groups) {
  std::vector<BeltType> values;
  values.reserve(groups.size());
  for (const auto& group : groups) values.push_back(toValue(group));
  return values;
}

ServiceFactorDriveData toValue(const quorvane::ServiceFactorDriveData& machine) {
  return ServiceFactorDriveData{machine.id, machine.name, machine.category, machine.isGearReducer};
}

quorvane::NewDriveInputs toLibrary(const NewDriveInputs& in) {
  return quorvane::NewDriveInputs{.drivenShaftSize = in.drivenShaftSize,
                                  .driverShaftSize = in.driverShaftSize,
                                  .shaftUnit = in.shaftUnit,
                                  .motorStandard = in.motorStandard,
                                  .centreDistance = in.centreDistance,
                                  .drivenSpeed = in.drivenSpeed,
                                  .driverSpeed = in.driverSpeed,
                                  .energyCost = in.energyCost,
                                  .hoursPerWeek = in.hoursPerWeek,
                                  .takeUpTravel = in.takeUpTravel,
                                  .drivenMaxDiameter = in.drivenMaxDiameter,
                                  .drivenMaxWidth = in.drivenMaxWidth,
                                  .driverMaxDiameter = in.driverMaxDiameter,
                                  .driverMaxWidth = in.driverMaxWidth,
                                  .drivenSpeedPlusTolerance = in.drivenSpeedPlusTolerance,
                                  .installationTravel = in.installationTravel,
                                  .drivenSpeedMinusTolerance = in.drivenSpeedMinusTolerance,
                                  .power = in.power,
                                  .syncServiceFactor = in.syncServiceFactor,
                                  .vBeltServiceFactor = in.vBeltServiceFactor,
                                  .weeksPerYear = in.weeksPerYear};
}

quorvane::ExistingDriveInputs toLibrary(const ExistingDriveInputs& in) {
  return quorvane::ExistingDriveInputs{.widthGroove = in.widthGroove,
                                       .dimensionKey = in.dimensionKey,
                                       .dimensionValue = in.dimensionValue,
                                       .clockwise = in.clockwise,
                                       .drivenAdjustable = in.drivenAdjustable,
                                       .flanged = in.flanged,
                                       .drivenDiameter = in.drivenDiameter,
                                       .driverDiameter = in.driverDiameter,
                                       .energyCost = in.energyCost,
                                       .hoursPerWeek = in.hoursPerWeek,
                                       .power = in.power,
                                       .syncServiceFactor = in.syncServiceFactor,
                                       .vBeltServiceFactor = in.vBeltServiceFactor,
                                       .weeksPerYear = in.weeksPerYear};
}

RejectionCounts toValue(const quorvane::RejectionCounts& c) {
  return RejectionCounts{c.maxBeltSpeed,       c.optimalBeltType, c.otherReasons,
                         c.minCenterDistance,  c.serviceFactor,   c.driveRBushing,
                         c.driveNBushing,      c.bothBushings,    c.totalRejected,
                         c.existingDriveReason};
}

SolutionData toValue(quorvane::SolutionData row) {
  SolutionData value;
  value.beltTypeName = row.beltTypeName;
  value.beltPartNumber = row.beltPartNumber;
  value.driveRDiameter = row.driveRDiameter;
  value.driveNDiameter = row.driveNDiameter;
  value.driveNSpeed = row.driveNSpeed;
  value.beltSpeed = row.beltSpeed;
  value.overallLength = row.overallLength;
  value.annualEnergy = row.annualEnergy;
  value.noiseLevel = row.noiseLevel;
  value.actualServiceFactor = row.actualServiceFactor;
  value.overallWidth = row.overallWidth;
  value.bushing = row.bushing;
  value.driveCost = row.driveCost;
  value.centerDistance = row.centerDistance;
  value.isReducedLife = row.isReducedLife;
  value.isFriction = row.isFriction;
  value.record = std::make_shared<const SolutionRecord>(SolutionRecord{std::move(row)});
  return value;
}

CalculationOutcome toValue(quorvane::CalculationRun run) {
  CalculationOutcome outcome;
  outcome.rows.reserve(run.rows.size());
  for (auto& row : run.rows) outcome.rows.push_back(toValue(std::move(row)));
  outcome.rejections = toValue(run.counts);
  return outcome;
}

}  // namespace quorvel

#include "quorvel/drive_design/state/saved_project_mapping.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/saved_project_units.h"
#include "quorvel/shared/display_text.h"

namespace quorvel {

namespace {

// The record stores a field's unit under the form's text ("In", "mm", "Hp", "kW"); empty when the
// form has none.
std::string unitOrEmpty(const DriveDesignState& design, DriveSpecField field) {
  const std::optional<LengthUnit> unit = lengthEntryOf(design.fieldToUnitMap, field);
  return unit ? std::string(unitText(*unit)) : std::string();
}

std::string loadUnitOrEmpty(const DriveDesignState& design) {
  const std::optional<PowerUnit> unit = loadEntryOf(design.fieldToUnitMap);
  return unit ? std::string(unitText(*unit)) : std::string();
}

// The numbers of a new drive's record, in the order a reopened record's check names them, with
// the form's field each is saved from and read back into (none: the service factors, which the
// form holds as optional values and the record takes from the factor holder's choice).
struct NewDriveNumber {
  double NewDriveDesignData::*record;
  double DriveDesignState::*form;
  const char* name;
};
constexpr NewDriveNumber kNewDriveNumbers[] = {
    {&NewDriveDesignData::driveRSpeed, &DriveDesignState::driveRSpeed, "DriveR speed"},
    {&NewDriveDesignData::driveNSpeed, &DriveDesignState::driveNSpeed, "DriveN speed"},
    {&NewDriveDesignData::powerLoad, &DriveDesignState::engineLoad, "load"},
    {&NewDriveDesignData::centerDistance, &DriveDesignState::centerDistance, "centre distance"},
    {&NewDriveDesignData::serviceFactorSynchronousBelt, nullptr, "service factor"},
    {&NewDriveDesignData::serviceFactorVBelt, nullptr, "service factor"},
    {&NewDriveDesignData::minCCTravelDistance, &DriveDesignState::minCCTravelDistance,
     "minimum travel"},
    {&NewDriveDesignData::maxCCTravelDistance, &DriveDesignState::maxCCTravelDistance,
     "maximum travel"},
    {&NewDriveDesignData::maxDriveRDiameter, &DriveDesignState::maxDriveRDiameter,
     "maximum DriveR diameter"},
    {&NewDriveDesignData::maxDriveNDiameter, &DriveDesignState::maxDriveNDiameter,
     "maximum DriveN diameter"},
    {&NewDriveDesignData::maxDriveRWidth, &DriveDesignState::maxDriveRWidth,
     "maximum DriveR width"},
    {&NewDriveDesignData::maxDriveNWidth, &DriveDesignState::maxDriveNWidth,
     "maximum DriveN width"},
    {&NewDriveDesignData::driveNSpeedPositiveTolerance,
     &DriveDesignState::driveNSpeedPositiveTolerance, "speed tolerance"},
    {&NewDriveDesignData::driveNSpeedNegativeTolerance,
     &DriveDesignState::driveNSpeedNegativeTolerance, "speed tolerance"},
};

// The service-factor choice both kinds of record keep: the operating condition and the two
// machines.
template <class Record>
void writeFactorChoice(Record& d, const ServiceFactorState& factors) {
  const auto driver = factors.getSelectedDriverType();
  const auto driven = factors.getSelectedDrivenType();
  d.serviceFactorOperatingCondition = operatingConditionName(factors.operatingCondition);
  d.serviceFactorDriveRId = driver ? driver->id : "";
  d.serviceFactorDriveNId = driven ? driven->id : "";
}

}  // namespace

std::vector<int> selectedBeltCodesOf(const DriveDesignState& design) {
  std::vector<int> codes;
  if (design.selectedBelts) {
    for (const auto& belt : *design.selectedBelts) codes.push_back(belt.code);
  }
  return codes;
}

std::shared_ptr<NewDriveDesignData> newDriveDesignDataOf(const DriveDesignState& s,
                                                         const ServiceFactorState& factors) {
  auto d = std::make_shared<NewDriveDesignData>();
  // Both shafts share the one shaft-size unit.
  const std::string shaftUnit(shaftUnitRecordText(
      lengthEntryOf(s.fieldToUnitMap, DriveSpecField::driveShaftSize).value_or(LengthUnit::inch)));
  d->isElectricMotorStandard = s.isElectricMotorStandard;
  for (const NewDriveNumber& number : kNewDriveNumbers) {
    if (number.form) (*d).*number.record = s.*number.form;
  }
  d->serviceFactorSynchronousBelt = s.serviceFactorSynchronous.value_or(0);
  d->serviceFactorVBelt = s.serviceFactorVBelt.value_or(0);
  writeFactorChoice(*d, factors);
  d->driveRShaftSize = s.selectedDriveRShaftSize;
  d->driveRShaftUnit = shaftUnit;
  d->driveNShaftSize = s.selectedDriveNShaftSize;
  d->driveNShaftUnit = shaftUnit;
  d->maxDriveWidthUnit = unitOrEmpty(s, DriveSpecField::maxDriveRWidth);
  d->maxDriveDiameterUnit = unitOrEmpty(s, DriveSpecField::maxDriveRDiameter);
  d->cCTravelDistanceUnit = unitOrEmpty(s, DriveSpecField::maxCCTravelDistance);
  d->centerDistanceUnit = unitOrEmpty(s, DriveSpecField::centerDistance);
  d->powerLoadUnit = loadUnitOrEmpty(s);
  return d;
}

std::shared_ptr<ExistingDriveDesignData> existingDriveDesignDataOf(
    const DriveDesignState& s, const ServiceFactorState& factors) {
  auto d = std::make_shared<ExistingDriveDesignData>();
  const bool vBelt = s.driveDesignType == DriveDesignType::existingTwoPulleyVBelt;
  const bool synchronous = s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
  d->isVBelt = vBelt;
  d->driveRFlanged = s.isDriverFlanged;
  d->driveNFlanged = s.isDrivenFlanged;
  d->isClockWise = s.driveDirection == "Clockwise";
  d->serviceFactorSynchronousBelt = factors.selectedSyncServiceFactor;
  d->serviceFactorVBelt = factors.selectedVBeltServiceFactor;
  writeFactorChoice(*d, factors);
  d->driveRDiameter = s.selectedDriveRDiameterOrTeeth;
  d->driveNDiameter = s.selectedDriveNDiameterOrTeeth;
  d->driveRSpeed = s.driveRSpeed;
  d->driveNSpeed = s.driveNSpeed;
  d->adjustablePulleyIndex = s.adjustableDrive == "DriveR" ? 0 : 1;
  d->beltWidth = synchronous ? s.selectedBeltWidthOrGroove : "";
  d->beltGrooves = vBelt ? s.selectedBeltWidthOrGroove : "";
  d->centerDistance = s.centerDistance;
  d->stockBeltLength = s.stockBeltLength;
  d->actualBeltLength = s.actualBeltLength;
  d->powerLoad = s.engineLoad;
  d->distanceOrBeltLengthCalculationType = driveSpecTypeText(s.driveSpecForCalculation);
  d->powerLoadUnit = loadUnitOrEmpty(s);
  d->driveDiameterUnit = unitOrEmpty(s, DriveSpecField::driveRDiameter);
  d->beltWidthUnit = unitOrEmpty(s, DriveSpecField::beltWidth);
  d->distanceOrBeltLengthCalculationTypeUnit = unitOrEmpty(s, DriveSpecField::centerDistance);
  return d;
}

void rewriteDesignOf(DriveHistoryEntity& record, const DriveDesignState& s,
                     const ServiceFactorState& factors) {
  record.selectedBelt = std::make_shared<std::vector<int>>(selectedBeltCodesOf(s));
  record.energySavingsData = std::make_shared<EnergySavingsData>(
      EnergySavingsData{s.hoursPerWeek, s.weeksPerYear, s.energyCost});
  if (record.solutionType == "NEW_DRIVE_DESIGN") {
    record.newDriveDesignData = newDriveDesignDataOf(s, factors);
  } else {
    record.existingDriveDesignData = existingDriveDesignDataOf(s, factors);
  }
}

DriveHistoryEntity savedProjectOf(const DriveDesignState& design,
                                  const ServiceFactorState& factors) {
  DriveHistoryEntity record;
  record.driveType = "TWO_PULLEY";
  record.solutionType = design.driveDesignType == DriveDesignType::newDriveDesign
                            ? "NEW_DRIVE_DESIGN"
                            : "EXISTING_DRIVE_DESIGN";
  rewriteDesignOf(record, design, factors);
  return record;
}

namespace {

// The texts a notice names, each quoted and cut short: a record's texts may be of any length.
std::string quotedList(const std::vector<std::string>& texts) {
  constexpr qsizetype kNamedLength = 40;
  std::string names;
  for (const auto& text : texts) {
    names += (names.empty() ? "\"" : ", \"") +
             boundedDisplayText(text, kNamedLength).toStdString() + "\"";
  }
  return names;
}

void restoreNewDrive(DriveDesignState& s, const NewDriveDesignData& n,
                     const EnergySavingsData* energy) {
  s.isElectricMotorStandard = n.isElectricMotorStandard;
  for (const NewDriveNumber& number : kNewDriveNumbers) {
    if (number.form) s.*number.form = n.*number.record;
  }
  s.serviceFactorSynchronous = n.serviceFactorSynchronousBelt;
  s.serviceFactorVBelt = n.serviceFactorVBelt;
  s.selectedDriveRShaftSize = n.driveRShaftSize;
  s.selectedDriveNShaftSize = n.driveNShaftSize;
  // A record without energy data keeps the defaults.
  if (energy) {
    s.energyCost = energy->energyCost;
    s.hoursPerWeek = energy->hoursPerWeek;
    s.weeksPerYear = energy->weeksPerYear;
  }
}

void restoreExistingDrive(DriveDesignState& s, const ExistingDriveDesignData& x,
                          const EnergySavingsData* energy) {
  const bool sync = s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
  // An existing drive's energy values are those its calculation was set up with: none is 0.
  s.energyCost = energy ? energy->energyCost : 0;
  s.hoursPerWeek = energy ? energy->hoursPerWeek : 0;
  s.weeksPerYear = energy ? energy->weeksPerYear : 0;
  s.isDriverFlanged = x.driveRFlanged;
  s.isDrivenFlanged = x.driveNFlanged;
  s.driveDirection = driveDirectionOf(x.isClockWise);
  s.adjustableDrive = adjustableDriveOf(x.adjustablePulleyIndex);
  s.engineLoad = x.powerLoad;
  s.serviceFactorSynchronous = x.serviceFactorSynchronousBelt;
  s.serviceFactorVBelt = x.serviceFactorVBelt;
  s.selectedDriveRDiameterOrTeeth = x.driveRDiameter;
  s.selectedDriveNDiameterOrTeeth = x.driveNDiameter;
  s.selectedBeltWidthOrGroove = sync ? x.beltWidth : x.beltGrooves;
  s.driveRSpeed = x.driveRSpeed;
  s.centerDistance = x.centerDistance;
  s.driveSpecForCalculation = driveSpecTypeFromString(x.distanceOrBeltLengthCalculationType);
  s.actualBeltLength = x.actualBeltLength;
  s.stockBeltLength = x.stockBeltLength;
}

}  // namespace

std::optional<DriveDesignState> restoredDesignOf(const DriveHistoryEntity& record,
                                                 DriveDesignState base,
                                                 const std::optional<std::string>& dimension,
                                                 const std::optional<std::string>& power,
                                                 const std::optional<std::string>& force) {
  const EnergySavingsData* energy = record.energySavingsData.get();
  std::vector<std::string> unknownUnits;
  if (base.driveDesignType == DriveDesignType::newDriveDesign && record.newDriveDesignData) {
    base.fieldToUnitMap =
        restoredUnitsOf(*record.newDriveDesignData, dimension, power, &unknownUnits);
    restoreNewDrive(base, *record.newDriveDesignData, energy);
  } else if (base.isExisting() && record.existingDriveDesignData) {
    base.fieldToUnitMap =
        restoredUnitsOf(*record.existingDriveDesignData, dimension, power, &unknownUnits);
    restoreExistingDrive(base, *record.existingDriveDesignData, energy);
  } else {
    return std::nullopt;
  }
  // A shaft size the form does not offer is treated like an unknown unit: the calculation takes
  // what the form shows ("Unknown"), and the user is told which.
  std::vector<std::string> unknownSizes;
  if (!base.isExisting()) {
    const auto& sizes = shaftSizesFor(base.lengthUnitOf(DriveSpecField::driveShaftSize));
    for (std::string* size : {&base.selectedDriveRShaftSize, &base.selectedDriveNShaftSize}) {
      if (std::find(sizes.begin(), sizes.end(), *size) != sizes.end()) continue;
      if (!size->empty() &&
          std::find(unknownSizes.begin(), unknownSizes.end(), *size) == unknownSizes.end()) {
        unknownSizes.push_back(*size);
      }
      *size = sizes.front();
    }
  }
  base.restoreNotice = profileUnitNotice(profileUnitChoice(dimension, power, force));
  if (!unknownUnits.empty()) {
    if (!base.restoreNotice.empty()) base.restoreNotice += ' ';
    base.restoreNotice += "The saved project names units this application does not know (" +
                          quotedList(unknownUnits) +
                          "). Those values are read in the units shown beside them: check them "
                          "before you proceed.";
  }
  if (!unknownSizes.empty()) {
    if (!base.restoreNotice.empty()) base.restoreNotice += ' ';
    base.restoreNotice += "The saved project names shaft sizes the form does not offer (" +
                          quotedList(unknownSizes) +
                          "). They are shown and calculated as \"Unknown\": choose the sizes "
                          "before you proceed.";
  }
  base.isServiceFactorEmpty = false;
  base.isServiceFactorEnabled = true;
  base.serviceFactorChangedFlag = true;
  return base;
}

std::string unrestorableReason(const DriveHistoryEntity& record, DriveDesignType type) {
  std::vector<std::pair<const char*, double>> numbers;
  if (type == DriveDesignType::newDriveDesign) {
    if (!record.newDriveDesignData) return "It holds no inputs of a new drive.";
    const NewDriveDesignData& n = *record.newDriveDesignData;
    for (const NewDriveNumber& number : kNewDriveNumbers) {
      numbers.emplace_back(number.name, n.*number.record);
    }
  } else {
    if (!record.existingDriveDesignData) return "It holds no inputs of an existing drive.";
    const ExistingDriveDesignData& x = *record.existingDriveDesignData;
    numbers = {{"service factor", x.serviceFactorSynchronousBelt},
               {"service factor", x.serviceFactorVBelt},
               {"DriveR diameter", x.driveRDiameter},
               {"DriveN diameter", x.driveNDiameter},
               {"DriveR speed", x.driveRSpeed},
               {"DriveN speed", x.driveNSpeed},
               {"centre distance", x.centerDistance},
               {"stock belt length", x.stockBeltLength},
               {"actual belt length", x.actualBeltLength},
               {"load", x.powerLoad}};
  }
  if (const auto* e = record.energySavingsData.get()) {
    numbers.insert(numbers.end(), {{"hours per week", e->hoursPerWeek},
                                   {"weeks per year", e->weeksPerYear},
                                   {"energy cost", e->energyCost}});
  }
  // From 1e21 on the fields would have to write a number in exponent form, which they cannot
  // show or take back.
  constexpr double kLargestShown = 1e21;
  for (const auto& [name, value] : numbers) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargestShown) {
      return std::string("Its ") + name + " is not a number a design can hold.";
    }
  }
  return {};
}

}  // namespace quorvel

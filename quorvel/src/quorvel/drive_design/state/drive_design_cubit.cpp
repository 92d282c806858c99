#include "quorvel/drive_design/state/drive_design_cubit.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/stock_length.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/models/existing_drive_design_data.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcDriveDesign, "quorvel.drive_design")

using Provider = QuorvaneBeltDataSdkProvider;

std::string widthForEngine(const DriveDesignState& s, const std::string& text) {
  if (s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt &&
      s.unitOf(DriveSpecField::beltWidth) == Unit::inch) {
    if (auto n = Provider::tryParseNumber(text)) {
      return decimalText(inchesToMillimetres(*n));
    }
  }
  return text;
}

// An edit carrying a value outside its accepted range is refused as a whole: the state and the
// session drive keep what they had, and the field shows the range message.
bool refused(DriveInput input, const std::optional<double>& value,
             std::optional<Unit> unit = std::nullopt) {
  return value && !isInRange(input, *value, unit);
}

// None for tooth counts.
std::optional<Unit> diameterUnit(const DriveDesignState& s) {
  if (s.driveDesignType != DriveDesignType::existingTwoPulleyVBelt) return std::nullopt;
  return s.unitOf(DriveSpecField::driveRDiameter);
}

double diameterForEngine(const DriveDesignState& s, double value) {
  return pulleyForCalculation(s.driveDesignType, s.unitOf(DriveSpecField::driveRDiameter), value);
}

CalculationParameter parameterOf(const CalculationQuantity& quantity) {
  return {quantity.key, decimalText(quantity.value)};
}

// The one place where the belt library's failures of a drive set-up end: values the
// calculation cannot take (a restored centre distance far out of range) stay in the state as
// they are, for the form's checks to name, and the failure is logged after `what`.
template <typename Step>
void setUpOrKeepValues(const char* what, Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    qCWarning(lcDriveDesign).noquote() << what << error.what();
  }
}

}  // namespace

DriveDesignCubit::DriveDesignCubit(QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                                   QObject* parent)
    : Cubit(DriveDesignState{}, parent), _provider(beltDataSdkProvider) {}

void DriveDesignCubit::clear() {
  emitNext(DriveDesignState{});
}

void DriveDesignCubit::clearDriveSelectionEvent(bool clearHistoryEntity) {
  DriveDesignState fresh;
  fresh.driveFigures = _provider.clearBeltDrive();
  if (!clearHistoryEntity) fresh.historyEntity = state().historyEntity;
  emitNext(std::move(fresh));
}

// ---- units and conversions ----

std::optional<bool> DriveDesignCubit::isExistingStockBeltLengthInch() const {
  if (!state().isExisting()) return std::nullopt;
  return _provider.isStockBeltLengthInch();
}

bool DriveDesignCubit::stockInches() const {
  return isExistingStockBeltLengthInch().value_or(false);
}

double DriveDesignCubit::getCalculatedStockBeltLengthOnSelectedBelt(double lengthMm) const {
  return stockUnitsFromMillimetres(lengthMm, stockInches());
}

double DriveDesignCubit::convertActualBeltLengthToStockBeltLengthUOM(Unit unit,
                                                                     double length) const {
  return stockUnitsFrom(unit, length, stockInches());
}

bool DriveDesignCubit::isStockLength(Unit unit, double lengthInCdUnit) const {
  return showsAsStockLength(state().stockBeltLengthList, stockInches(), unit, lengthInCdUnit);
}

CalculationParameter DriveDesignCubit::getCalculationParameter(Unit unit) const {
  const auto& s = state();
  return parameterOf(calculationQuantityOf(s.driveSpecForCalculation, s.centerDistance,
                                           s.stockBeltLength, s.actualBeltLength, unit,
                                           stockInches()));
}

void DriveDesignCubit::updateSelectedFieldUnit(DriveSpecField field, Unit unit) {
  // A power unit for a length or a length unit for the load is no unit of the field.
  if (isLengthUnit(unit) == (field == DriveSpecField::load)) return;
  DriveDesignState s = state().next();
  FieldUnitMap map = s.fieldToUnitMap.value_or(FieldUnitMap{});
  const std::optional<Unit> old = map.count(field) ? std::optional<Unit>(map[field]) : std::nullopt;
  auto c = [&](double& v) {
    if (!old) return;
    if (auto converted = convertData(*old, unit, v)) v = *converted;
  };
  auto setPartner = [&] {
    if (auto partner = partnerOf(field)) map[*partner] = unit;
  };
  switch (field) {
    case DriveSpecField::load:
      if (old == Unit::horsepower && unit == Unit::kilowatt) {
        s.engineLoad = horsepowerToKilowatts(s.engineLoad);
      }
      if (old == Unit::kilowatt && unit == Unit::horsepower) {
        s.engineLoad = kilowattsToHorsepower(s.engineLoad);
      }
      break;
    case DriveSpecField::centerDistance:
      c(s.centerDistance);
      if (s.isExisting()) c(s.actualBeltLength);
      break;
    case DriveSpecField::minCCTravelDistance:
    case DriveSpecField::maxCCTravelDistance:
      c(s.minCCTravelDistance);
      c(s.maxCCTravelDistance);
      setPartner();
      break;
    case DriveSpecField::maxDriveRDiameter:
    case DriveSpecField::maxDriveNDiameter:
      c(s.maxDriveRDiameter);
      c(s.maxDriveNDiameter);
      setPartner();
      break;
    case DriveSpecField::maxDriveRWidth:
    case DriveSpecField::maxDriveNWidth:
      c(s.maxDriveRWidth);
      c(s.maxDriveNWidth);
      setPartner();
      break;
    case DriveSpecField::driveShaftSize:
      s.selectedDriveRShaftSize = shaftSizesFor(unit).front();
      s.selectedDriveNShaftSize = shaftSizesFor(unit).front();
      break;
    case DriveSpecField::driveRDiameter:
    case DriveSpecField::driveNDiameter:
      if (s.driveDesignType != DriveDesignType::existingTwoPulleyVBelt) break;
      c(s.selectedDriveRDiameterOrTeeth);
      c(s.selectedDriveNDiameterOrTeeth);
      setPartner();
      if (unit == Unit::inch) {
        for (double& d : s.driveRDiameterOrTeethList) c(d);
        for (double& d : s.driveNDiameterOrTeethList) c(d);
      } else {
        s.driveRDiameterOrTeethList = _provider.getDriveRDiameterList();
        s.driveNDiameterOrTeethList = _provider.getDriveNDiameterList();
      }
      break;
    case DriveSpecField::beltWidth: {
      if (s.driveDesignType != DriveDesignType::existingTowPulleySynchronousBelt) break;
      auto convertText = [&](std::string& text) {
        if (auto n = Provider::tryParseNumber(text)) {
          double v = *n;
          if (!old) return;
          if (auto converted = convertData(*old, unit, v)) {
            text = formatDouble(*converted).toStdString();
          }
        }
      };
      if (unit == Unit::inch) {
        for (auto& entry : s.beltWidthOrGrooveList) convertText(entry);
      } else {
        s.beltWidthOrGrooveList = _provider.getBeltWidthGrooveList();
      }
      convertText(s.selectedBeltWidthOrGroove);
      break;
    }
  }
  map[field] = unit;
  s.fieldToUnitMap = std::move(map);
  s.updateTextFields = true;
  emitNext(std::move(s));
}

// ---- plain edits ----

void DriveDesignCubit::updateSpeedTolerance(std::optional<double> positiveValue,
                                            std::optional<double> negativeValue) {
  if (refused(DriveInput::speedTolerance, positiveValue) ||
      refused(DriveInput::speedTolerance, negativeValue)) {
    return;
  }
  auto s = state().next();
  if (positiveValue) s.driveNSpeedPositiveTolerance = *positiveValue;
  if (negativeValue) s.driveNSpeedNegativeTolerance = *negativeValue;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateDriveShaftSize(const std::string& size, bool isDriveR) {
  auto s = state().next();
  (isDriveR ? s.selectedDriveRShaftSize : s.selectedDriveNShaftSize) = size;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateLengths(DriveInput input, std::optional<double> first,
                                     DriveSpecField firstField,
                                     double DriveDesignState::*firstMember,
                                     std::optional<double> second, DriveSpecField secondField,
                                     double DriveDesignState::*secondMember) {
  const auto& c = state();
  if (refused(input, first, c.unitOf(firstField)) ||
      refused(input, second, c.unitOf(secondField))) {
    return;
  }
  auto s = state().next();
  if (first) s.*firstMember = *first;
  if (second) s.*secondMember = *second;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateMaxWidth(std::optional<double> driveRValue,
                                      std::optional<double> driveNValue) {
  updateLengths(DriveInput::maxWidth, driveRValue, DriveSpecField::maxDriveRWidth,
                &DriveDesignState::maxDriveRWidth, driveNValue, DriveSpecField::maxDriveNWidth,
                &DriveDesignState::maxDriveNWidth);
}

void DriveDesignCubit::updateMaxDiameter(std::optional<double> driveRValue,
                                         std::optional<double> driveNValue) {
  updateLengths(DriveInput::maxDiameter, driveRValue, DriveSpecField::maxDriveRDiameter,
                &DriveDesignState::maxDriveRDiameter, driveNValue,
                DriveSpecField::maxDriveNDiameter, &DriveDesignState::maxDriveNDiameter);
}

void DriveDesignCubit::updateTravelDistance(std::optional<double> minValue,
                                            std::optional<double> maxValue) {
  updateLengths(DriveInput::travel, minValue, DriveSpecField::minCCTravelDistance,
                &DriveDesignState::minCCTravelDistance, maxValue,
                DriveSpecField::maxCCTravelDistance, &DriveDesignState::maxCCTravelDistance);
}

void DriveDesignCubit::updateEnergySavings(std::optional<double> hoursPerWeek,
                                           std::optional<double> weeksPerYear,
                                           std::optional<double> energyCost) {
  if (refused(DriveInput::hoursPerWeek, hoursPerWeek) ||
      refused(DriveInput::weeksPerYear, weeksPerYear) ||
      refused(DriveInput::energyCost, energyCost)) {
    return;
  }
  auto s = state().next();
  if (hoursPerWeek) s.hoursPerWeek = *hoursPerWeek;
  if (weeksPerYear) s.weeksPerYear = *weeksPerYear;
  if (energyCost) s.energyCost = *energyCost;
  emitNext(std::move(s));
}

void DriveDesignCubit::toggleElectricMotorCheckBox() {
  auto s = state().next();
  s.isElectricMotorStandard = !s.isElectricMotorStandard;
  emitNext(std::move(s));
}

void DriveDesignCubit::toggleServiceCheckBox() {
  auto s = state().next();
  s.isServiceFactorEnabled = !s.isServiceFactorEnabled;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateState() {
  emitNext(state().next());
}

double DriveDesignCubit::loadInKw(const DriveDesignState& s, double load) const {
  return toCalculationUnit(DriveSpecField::load, load, s.unitOf(DriveSpecField::load));
}

void DriveDesignCubit::updateEngineLoad(std::optional<double> load) {
  if (refused(DriveInput::load, load, state().unitOf(DriveSpecField::load))) return;
  auto s = state().next();
  // A cleared field sends nothing: the drive keeps the load the state holds, which is what the
  // field shows again when it is refilled (a unit change), so the two never differ.
  if (load) {
    if (s.isExisting()) _provider.setPowerLoad(loadInKw(s, *load));
    s.engineLoad = *load;
  }
  emitNext(std::move(s));
}

void DriveDesignCubit::updateAdjustableDrive(const std::string& pulley) {
  _provider.setAdjustablePulley(pulley);
  auto s = state().next();
  s.adjustableDrive = pulley;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateDriveDirection(const std::string& direction) {
  _provider.setDriveDirection(direction);
  auto s = state().next();
  s.driveDirection = direction;
  emitNext(std::move(s));
}

void DriveDesignCubit::toggleDriverFlangedCheckBox() {
  auto s = state().next();
  s.isDriverFlanged = !s.isDriverFlanged;
  _provider.setDriveRFlanged(s.isDriverFlanged);
  emitNext(std::move(s));
}

void DriveDesignCubit::toggleDrivenFlangedCheckBox() {
  auto s = state().next();
  s.isDrivenFlanged = !s.isDrivenFlanged;
  _provider.setDriveNFlanged(s.isDrivenFlanged);
  emitNext(std::move(s));
}

void DriveDesignCubit::updateSelectedBeltWidthOrGroove(const std::string& text) {
  auto s = state().next();
  _provider.setBeltWidthGroove(widthForEngine(s, text));
  s.selectedBeltWidthOrGroove = text;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateDriveRDiameterOrTeeth(std::optional<double> value) {
  updatePulley(true, value);
}

void DriveDesignCubit::updateDriveNDiameterOrTeeth(std::optional<double> value) {
  updatePulley(false, value);
}

void DriveDesignCubit::updatePulley(bool isDriveR, std::optional<double> value) {
  if (refused(DriveInput::pulleyDiameterOrTeeth, value, diameterUnit(state()))) return;
  auto s = state().next();
  // No value is no pulley: the drive keeps the one it has.
  if (value) {
    _provider.setDriveDiameterTeeth(isDriveR, diameterForEngine(s, *value));
    (isDriveR ? s.selectedDriveRDiameterOrTeeth : s.selectedDriveNDiameterOrTeeth) = *value;
  }
  if (auto f = currentFigures(s); f.present) s.driveNSpeed = f.driveNSpeed;
  emitNext(std::move(s));
  // New pulleys give a new belt length at the same centre distance: the quantity the user chose
  // fixes the geometry again, so the lengths shown are those the calculation will use.
  if (value && state().isExisting()) applyCalculationQuantity();
}

bool DriveDesignCubit::isClassicalExistingSelected() const {
  return _provider.isClassicalExistingSelected();
}

// ---- edits with logic ----

template <typename F>
void DriveDesignCubit::withDriveNAdjustable(F&& call) {
  const bool switchPulley = state().adjustableDrive != "DriveN";
  if (switchPulley) _provider.setAdjustablePulley("DriveN");
  call();
  if (switchPulley) _provider.setAdjustablePulley("DriveR");
}

void DriveDesignCubit::emitNext(DriveDesignState next) {
  next.driveFigures = currentFigures(next);
  emitState(std::move(next));
}

DriveFigures DriveDesignCubit::currentFigures(const DriveDesignState& s) const {
  return s.driveFigures.present ? _provider.getBeltDrive() : s.driveFigures;
}

void DriveDesignCubit::keepFiguresCurrent() {
  mutableState().driveFigures = currentFigures(state());
}

double DriveDesignCubit::sessionCenterDistance() const {
  const auto figures = currentFigures(state());
  return fromMillimetres(state().unitOf(DriveSpecField::centerDistance),
                         figures.present ? figures.centerDistance : 0);
}

void DriveDesignCubit::updateDriveRRPM(double speed) {
  if (refused(DriveInput::driveRSpeed, speed)) return;
  auto s = state().next();
  if (!s.isExisting()) {
    s.driveFigures = _provider.updateDriveRSpeed(speed);
    s.driveRSpeed = speed;
  } else {
    _provider.setDriveRSpeed(speed);
    s.driveRSpeed = speed;
    if (auto f = currentFigures(s); f.present) s.driveNSpeed = f.driveNSpeed;
  }
  emitNext(std::move(s));
}

void DriveDesignCubit::updateDriveRPM(std::optional<double> speed) {
  // A driven speed of 0 or less has no speed ratio: it never reaches the calculation.
  if (refused(DriveInput::driveNSpeed, speed)) return;
  auto s = state().next();
  const double driveN = speed.value_or(s.driveNSpeed);
  if (!(driveN > 0)) return;
  s.driveFigures = _provider.calculateData(
      s.driveRSpeed, driveN,
      toMillimetres(s.unitOf(DriveSpecField::centerDistance), s.centerDistance));
  if (speed) s.driveNSpeed = *speed;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateCenterDistance(std::optional<double> value) {
  const auto& current = state();
  const Unit unit = current.unitOf(DriveSpecField::centerDistance);
  const double cd = value.value_or(current.centerDistance);
  // A centre distance of 0 or less is no drive: it never reaches the calculation.
  if (refused(DriveInput::centerDistance, cd, unit)) return;
  if (!current.isExisting()) {
    auto s = current.next();
    s.driveFigures = _provider.updateCenterDistance(toMillimetres(unit, cd));
    s.centerDistance = cd;
    emitNext(std::move(s));
    return;
  }
  if (!value) return;
  withDriveNAdjustable([&] { _provider.updatePulleyCenterDistance(toMillimetres(unit, cd)); });
  auto s = state().next();
  s.centerDistance = cd;
  if (auto f = currentFigures(s); f.present) {
    const double stockUnits = getCalculatedStockBeltLengthOnSelectedBelt(f.beltLength);
    s.stockBeltLength =
        getNearestStockBeltLength(stockUnits, s.stockBeltLengthList).value_or(s.stockBeltLength);
    s.actualBeltLength = fromMillimetres(unit, f.beltLength);
  }
  s.updateTextFields = true;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateActualBeltLength(std::optional<double> value) {
  const Unit unit = state().unitOf(DriveSpecField::centerDistance);
  if (!value || refused(DriveInput::beltLength, value, unit)) return;
  const double stockUnits = convertActualBeltLengthToStockBeltLengthUOM(unit, *value);
  withDriveNAdjustable([&] { _provider.setBeltLength(decimalText(stockUnits)); });
  const double cd = sessionCenterDistance();
  if (cd == state().centerDistance) {
    updateCenterDistance(state().centerDistance);
    return;
  }
  auto s = state().next();
  s.actualBeltLength = *value;
  s.stockBeltLength =
      getNearestStockBeltLength(stockUnits, s.stockBeltLengthList).value_or(s.stockBeltLength);
  s.centerDistance = cd;
  s.updateTextFields = true;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateStockBeltLength(double value) {
  const Unit unit = state().unitOf(DriveSpecField::centerDistance);
  withDriveNAdjustable([&] { _provider.setBeltLength(decimalText(value)); });
  const double cd = sessionCenterDistance();
  const auto reached = currentFigures(state());
  // A centre distance that did not move is a length the drive already has (the same pulley
  // picked again) or one it cannot reach; only the second is replaced by the measured length.
  const bool atChosenLength =
      reached.present &&
      showsAsStockLength({value}, stockInches(), Unit::millimetre, reached.beltLength);
  if (cd == state().centerDistance && !atChosenLength) {
    updateCenterDistance(state().centerDistance);
    return;
  }
  auto s = state().next();
  s.stockBeltLength = value;
  s.actualBeltLength = lengthFromStockUnits(value, unit, stockInches());
  s.centerDistance = cd;
  s.updateTextFields = true;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateDriveSpecForCalculation(DriveSpecTypeForCalculation kind) {
  auto s = state().next();
  s.driveSpecForCalculation = kind;
  emitNext(std::move(s));
  applyCalculationQuantity();
}

void DriveDesignCubit::applyCalculationQuantity() {
  switch (state().driveSpecForCalculation) {
    case DriveSpecTypeForCalculation::actualBeltLength:
      updateActualBeltLength(state().actualBeltLength);
      break;
    case DriveSpecTypeForCalculation::stockBeltLength:
      updateStockBeltLength(state().stockBeltLength);
      break;
    case DriveSpecTypeForCalculation::centerDistance:
      updateCenterDistance(state().centerDistance);
      break;
  }
}

std::optional<double> DriveDesignCubit::getNearestStockBeltLength(std::optional<double> target,
                                                                  const std::vector<double>& list) {
  return nearestStockLength(target, list);
}

void DriveDesignCubit::reCalculateParameter() {
  const auto parameter = getCalculationParameter(state().unitOf(DriveSpecField::centerDistance));
  withDriveNAdjustable([&] {
    if (parameter.key == "centerDistance") {
      _provider.updatePulleyCenterDistance(Provider::parseNumber(parameter.value));
    } else {
      _provider.setBeltLength(parameter.value);
    }
  });
  keepFiguresCurrent();
}

void DriveDesignCubit::updateServiceFactor(const ServiceFactorUpdate& update) {
  if (!update.syncValue && !update.vBeltValue) return;
  // One factor typed below 1 changes neither; the copy still reaches the form.
  if (update.isServiceFactorTextEdit && !(update.syncValue && update.vBeltValue) &&
      update.syncValue.value_or(update.vBeltValue.value_or(0)) < 1) {
    return emitNext(state().next());
  }
  if (refused(DriveInput::serviceFactor, update.syncValue) ||
      refused(DriveInput::serviceFactor, update.vBeltValue)) {
    return;
  }
  auto s = state().next();
  std::optional<double> sync = update.syncValue;
  std::optional<double> vBelt = update.vBeltValue;
  std::optional<bool> changed = update.isServiceFactorChanged;
  if (update.isServiceFactorTextEdit) {
    if (sync && !vBelt) {
      if (*sync < 1) return emitNext(std::move(s));
      vBelt = std::max(*sync - 0.5, 1.0);
      changed = true;
    } else if (vBelt && !sync) {
      if (*vBelt < 1) return emitNext(std::move(s));
      sync = *vBelt + 0.5;
      changed = true;
    }
    s.clearServiceFactorDriveType = true;
  }
  if (s.isExisting() && sync && vBelt) _provider.setServiceFactor(*vBelt, *sync);
  s.serviceFactorSynchronous = sync;
  s.serviceFactorVBelt = vBelt;
  s.isServiceFactorEmpty = false;
  if (update.isServiceFactorEnabled) s.isServiceFactorEnabled = *update.isServiceFactorEnabled;
  s.serviceFactorChangedFlag = changed;
  emitNext(std::move(s));
}

void DriveDesignCubit::setSyncServiceFactor(std::optional<double> value) {
  if (refused(DriveInput::serviceFactor, value)) return;
  auto s = state().next();
  s.serviceFactorSynchronous = value;
  emitNext(std::move(s));
}

void DriveDesignCubit::setVBeltServiceFactor() {
  auto s = state().next();
  s.serviceFactorVBelt = 1.2;
  emitNext(std::move(s));
}

// ---- set-up ----

void DriveDesignCubit::loadExistingLists(DriveDesignState& s, bool displayFormat) {
  s.driveRDiameterOrTeethList = _provider.getDriveRDiameterList();
  s.driveNDiameterOrTeethList = _provider.getDriveNDiameterList();
  if (s.driveDesignType == DriveDesignType::existingTwoPulleyVBelt &&
      s.unitOf(DriveSpecField::driveRDiameter) == Unit::inch) {
    for (double& d : s.driveRDiameterOrTeethList) d = millimetresToInches(d);
    for (double& d : s.driveNDiameterOrTeethList) d = millimetresToInches(d);
  }
  s.stockBeltLengthList.clear();
  for (const auto& text : _provider.getBeltLengthList()) {
    s.stockBeltLengthList.push_back(Provider::parseNumber(text));
  }
  s.beltWidthOrGrooveList = _provider.getBeltWidthGrooveList();
  if (s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt &&
      s.unitOf(DriveSpecField::beltWidth) == Unit::inch) {
    for (auto& entry : s.beltWidthOrGrooveList) {
      if (auto n = Provider::tryParseNumber(entry)) {
        entry = displayFormat ? formatDouble(millimetresToInches(*n)).toStdString()
                              : decimalText(millimetresToInches(*n));
      }
    }
  }
}

DriveFigures DriveDesignCubit::setUpExistingDrive(const DriveDesignState& s,
                                                  const CalculationParameter& parameter,
                                                  std::optional<std::string> firstWidth,
                                                  std::optional<double> driveRValue,
                                                  std::optional<double> driveNValue) {
  ExistingDriveInputs inputs{
      .widthGroove = firstWidth ? *firstWidth : widthForEngine(s, s.selectedBeltWidthOrGroove),
      .dimensionKey = parameter.key,
      .dimensionValue = parameter.value,
      .clockwise = s.driveDirection == "Clockwise",
      .drivenAdjustable = s.adjustableDrive == "DriveN",
      .flanged = s.isDriverFlanged,
      .drivenDiameter =
          driveNValue ? *driveNValue : diameterForEngine(s, s.selectedDriveNDiameterOrTeeth),
      .driverDiameter =
          driveRValue ? *driveRValue : diameterForEngine(s, s.selectedDriveRDiameterOrTeeth),
      .energyCost = s.energyCost,
      .hoursPerWeek = s.hoursPerWeek,
      .power = loadInKw(s, s.engineLoad),
      .syncServiceFactor = s.serviceFactorSynchronous.value_or(1.7),
      .vBeltServiceFactor = s.serviceFactorVBelt.value_or(1.2),
      .weeksPerYear = s.weeksPerYear,
  };
  _provider.getBeltDriveData(inputs);
  // The set-up call only takes the driver's flange; the driven pulley's must reach the
  // calculation too, as its toggle does.
  _provider.setDriveNFlanged(s.isDrivenFlanged);
  // Nor does it take the driver's speed: without this a restored or re-entered drive would be
  // calculated at the session's default speed while the form shows its own.
  if (s.driveRSpeed > 0) _provider.setDriveRSpeed(s.driveRSpeed);
  return _provider.getBeltDrive();
}

void DriveDesignCubit::setDriveDesign(DriveDesignType type,
                                      const std::vector<BeltDriveType>& sections, bool forget,
                                      const std::optional<std::string>& dimension,
                                      const std::optional<std::string>& power) {
  const auto currentType = state().driveDesignType;
  if (isExistingDesign(currentType) && isExistingDesign(type) && currentType != type) {
    clearDriveSelectionEvent(forget);
  }
  mutableState().driveDesignType = type;
  mutableState().selectedBelts = sections;
  if (sections.empty()) return;
  DriveFigures drive = _provider.initBeltDrive(sections, type);
  auto s = state().next();
  s.driveFigures = drive;
  if (s.isSetUp()) {
    setUpOrKeepValues("The drive could not be set up:", [&] {
      if (!s.isExisting()) {
        s.driveFigures = _provider.calculateData(
            s.driveRSpeed, s.driveNSpeed,
            toMillimetres(s.unitOf(DriveSpecField::centerDistance), s.centerDistance));
      } else {
        loadExistingLists(s, true);
        s.driveFigures = setUpExistingDrive(
            s, getCalculationParameter(s.unitOf(DriveSpecField::centerDistance)));
      }
    });
    emitNext(std::move(s));
    return;
  }
  const FieldUnitMap map = profileUnitMap(dimension, power);
  const bool cdInch = map.at(DriveSpecField::centerDistance) == Unit::inch;
  if (!s.isExisting()) {
    s.selectedDriveRShaftSize = "Unknown";
    s.selectedDriveNShaftSize = "Unknown";
    s.fieldToUnitMap = map;
    s.centerDistance = cdInch ? 30 : 800;
    s.maxCCTravelDistance =
        fromMillimetres(map.at(DriveSpecField::maxCCTravelDistance), s.maxCCTravelDistance);
    s.minCCTravelDistance =
        fromMillimetres(map.at(DriveSpecField::minCCTravelDistance), s.minCCTravelDistance);
    s.driveFigures = _provider.calculateData(s.driveRSpeed, s.driveNSpeed, cdInch ? 762 : 800);
    emitNext(std::move(s));
    return;
  }
  // First set-up of an existing drive: the lists and units come from the profile map, which
  // `initialize` stores when the screen opens.
  DriveDesignState withMap = s;
  withMap.fieldToUnitMap = map;
  loadExistingLists(withMap, true);
  const auto engineWidths = _provider.getBeltWidthGrooveList();
  const bool vBelt = type == DriveDesignType::existingTwoPulleyVBelt;
  auto engineDiameter = [&](double selected, const std::vector<double>& teeth) {
    if (selected != 0) return diameterForEngine(withMap, selected);
    if (vBelt) return 200.0;
    return teeth.empty() ? 200.0 : teeth.front();
  };
  const double rEngine =
      engineDiameter(s.selectedDriveRDiameterOrTeeth, withMap.driveRDiameterOrTeethList);
  const double nEngine =
      engineDiameter(s.selectedDriveNDiameterOrTeeth, withMap.driveNDiameterOrTeethList);
  DriveFigures set = setUpExistingDrive(withMap, {"centerDistance", cdInch ? "762" : "800"},
                                        engineWidths.empty() ? std::string() : engineWidths.front(),
                                        rEngine, nEngine);
  s.driveRDiameterOrTeethList = withMap.driveRDiameterOrTeethList;
  s.driveNDiameterOrTeethList = withMap.driveNDiameterOrTeethList;
  s.stockBeltLengthList = withMap.stockBeltLengthList;
  s.beltWidthOrGrooveList = withMap.beltWidthOrGrooveList;
  const bool diameterInch = map.at(DriveSpecField::driveRDiameter) == Unit::inch;
  auto pick = [&](double selected, const std::vector<double>& list) {
    if (selected != 0) return selected;
    if (vBelt) return diameterInch ? 7.87 : 200.0;
    return list.empty() ? selected : list.front();
  };
  s.selectedDriveRDiameterOrTeeth =
      pick(s.selectedDriveRDiameterOrTeeth, s.driveRDiameterOrTeethList);
  s.selectedDriveNDiameterOrTeeth =
      pick(s.selectedDriveNDiameterOrTeeth, s.driveNDiameterOrTeethList);
  if (s.centerDistance == 0) s.centerDistance = cdInch ? 30 : 800;
  if (s.selectedBeltWidthOrGroove.empty() && !s.beltWidthOrGrooveList.empty()) {
    s.selectedBeltWidthOrGroove = s.beltWidthOrGrooveList.front();
  }
  s.driveFigures = set;
  const auto f = currentFigures(s);
  const bool inList = std::find(s.stockBeltLengthList.begin(), s.stockBeltLengthList.end(),
                                s.stockBeltLength) != s.stockBeltLengthList.end();
  if (!inList) {
    s.stockBeltLength =
        getNearestStockBeltLength(getCalculatedStockBeltLengthOnSelectedBelt(f.beltLength),
                                  s.stockBeltLengthList)
            .value_or(s.stockBeltLength);
  }
  s.actualBeltLength = fromMillimetres(map.at(DriveSpecField::centerDistance), f.beltLength);
  emitNext(std::move(s));
}

void DriveDesignCubit::initialize(const std::optional<std::string>& dimension,
                                  const std::optional<std::string>& power) {
  auto s = state().next();
  if (s.isSetUp()) {
    setUpOrKeepValues("The drive could not be set up:", [&] {
      if (!s.isExisting()) {
        s.driveFigures = _provider.calculateData(
            s.driveRSpeed, s.driveNSpeed,
            toMillimetres(s.unitOf(DriveSpecField::centerDistance), s.centerDistance));
      } else {
        s.driveFigures = setUpExistingDrive(
            s, getCalculationParameter(s.unitOf(DriveSpecField::centerDistance)));
      }
    });
    emitNext(std::move(s));
    return;
  }
  const FieldUnitMap map = profileUnitMap(dimension, power);
  s.fieldToUnitMap = map;
  if (!s.isExisting()) {
    s.selectedDriveRShaftSize = "Unknown";
    s.selectedDriveNShaftSize = "Unknown";
    s.driveFigures = _provider.calculateData(
        s.driveRSpeed, s.driveNSpeed,
        toMillimetres(map.at(DriveSpecField::centerDistance), s.centerDistance));
    emitNext(std::move(s));
    return;
  }
  const bool cdInch = map.at(DriveSpecField::centerDistance) == Unit::inch;
  s.driveFigures = setUpExistingDrive(s, {"centerDistance", cdInch ? "762" : "800"});
  if (auto f = currentFigures(s); f.present) {
    s.stockBeltLength =
        getNearestStockBeltLength(getCalculatedStockBeltLengthOnSelectedBelt(f.beltLength),
                                  s.stockBeltLengthList)
            .value_or(s.stockBeltLength);
    s.actualBeltLength = fromMillimetres(map.at(DriveSpecField::centerDistance), f.beltLength);
  }
  s.updateTextFields = true;
  emitNext(std::move(s));
}

CalculationParameter DriveDesignCubit::setCalculationParameter(
    const ExistingDriveDesignData& record, Unit unit) const {
  return parameterOf(calculationQuantityOf(
      driveSpecTypeFromString(record.distanceOrBeltLengthCalculationType), record.centerDistance,
      record.stockBeltLength, record.actualBeltLength, unit, stockInches()));
}

std::string DriveDesignCubit::setDriveHistoryData(std::shared_ptr<const DriveHistoryEntity> record,
                                                  DriveDesignType type,
                                                  const std::vector<BeltDriveType>& sections,
                                                  const std::optional<std::string>& dimension,
                                                  const std::optional<std::string>& power) {
  clearDriveSelectionEvent(false);
  mutableState().driveDesignType = type;
  mutableState().selectedBelts = sections;
  if (sections.empty() || !record) return {};
  // A project that cannot be restored says so: no default design is shown in its place.
  if (std::string reason = unrestorableReason(*record, type); !reason.empty()) return reason;
  _provider.initBeltDrive(sections, type);
  keepFiguresCurrent();
  auto restored = restoredDesignOf(*record, state().next(), dimension, power);
  if (!restored) return "It holds no inputs of this kind of drive.";
  DriveDesignState& s = *restored;
  const Unit cdUnit = s.unitOf(DriveSpecField::centerDistance);
  setUpOrKeepValues("A restored drive could not be set up:", [&] {
    if (!s.isExisting()) {
      s.driveFigures = _provider.calculateData(s.driveRSpeed, s.driveNSpeed,
                                               toMillimetres(cdUnit, s.centerDistance));
    } else {
      loadExistingLists(s, false);
      s.stockBeltLength = nearestStockLength(s.stockBeltLength, s.stockBeltLengthList).value_or(0);
      s.driveFigures =
          setUpExistingDrive(s, setCalculationParameter(*record->existingDriveDesignData, cdUnit));
      // The driven speed is the calculation's, from the restored pulleys.
      if (auto f = currentFigures(s); f.present) s.driveNSpeed = f.driveNSpeed;
    }
  });
  s.historyEntity = std::move(record);
  emitNext(std::move(s));
  return {};
}

}  // namespace quorvel

// Edits with logic of their own: speeds, centre distance, belt lengths and service factors, each
// kept consistent with the session drive.
#include "quorvel/drive_design/state/drive_design_cubit.h"

#include <algorithm>
#include <cmath>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/stock_length.h"
#include "quorvel/drive_design/state/design_steps.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

using namespace design_steps;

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
  return fromMillimetres(state().lengthUnitOf(DriveSpecField::centerDistance),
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
      toMillimetres(s.lengthUnitOf(DriveSpecField::centerDistance), s.centerDistance));
  if (speed) s.driveNSpeed = *speed;
  emitNext(std::move(s));
}

void DriveDesignCubit::updateCenterDistance(std::optional<double> value) {
  const auto& current = state();
  const LengthUnit unit = current.lengthUnitOf(DriveSpecField::centerDistance);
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
  const LengthUnit unit = state().lengthUnitOf(DriveSpecField::centerDistance);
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
  const LengthUnit unit = state().lengthUnitOf(DriveSpecField::centerDistance);
  withDriveNAdjustable([&] { _provider.setBeltLength(decimalText(value)); });
  const double cd = sessionCenterDistance();
  const auto reached = currentFigures(state());
  // A centre distance that did not move is a length the drive already has (the same pulley
  // picked again) or one it cannot reach; only the second is replaced by the measured length.
  const bool atChosenLength =
      reached.present &&
      showsAsStockLength({value}, stockInches(), LengthUnit::millimetre, reached.beltLength);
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
  const auto parameter =
      getCalculationParameter(state().lengthUnitOf(DriveSpecField::centerDistance));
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

}  // namespace quorvel

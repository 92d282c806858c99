// The design holder's resets and plain edits: each applied to the session drive as it is.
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
  if (refused(input, first, c.lengthUnitOf(firstField)) ||
      refused(input, second, c.lengthUnitOf(secondField))) {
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
  return toKilowatts(s.loadUnit(), load);
}

void DriveDesignCubit::updateEngineLoad(std::optional<double> load) {
  if (refused(DriveInput::load, load, state().loadUnit())) return;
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

}  // namespace quorvel

// Setting a design up: a new or existing drive from the profile's units, the screen opened again,
// and a saved project restored.
#include "quorvel/drive_design/state/drive_design_cubit.h"

#include <algorithm>
#include <cmath>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/stock_length.h"
#include "quorvel/drive_design/state/design_steps.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/models/existing_drive_design_data.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

using namespace design_steps;

// Fills the four lists an existing drive offers, working on the caller's copy and emitting
// nothing. The provider's values are taken as millimetres and turned into inches only where they
// are lengths: the diameters of a V-belt drive and the widths of a synchronous one. The unit map
// must already be in `s`, since `lengthUnitOf` falls back to millimetres without it.
void DriveDesignCubit::loadExistingLists(DriveDesignState& s, bool displayFormat) {
  s.driveRDiameterOrTeethList = _provider.getDriveRDiameterList();
  s.driveNDiameterOrTeethList = _provider.getDriveNDiameterList();
  // The same two lists hold tooth counts for a synchronous drive, and these have no unit to
  // convert.
  if (s.driveDesignType == DriveDesignType::existingTwoPulleyVBelt &&
      s.lengthUnitOf(DriveSpecField::driveRDiameter) == LengthUnit::inch) {
    for (double& d : s.driveRDiameterOrTeethList) d = millimetresToInches(d);
    for (double& d : s.driveNDiameterOrTeethList) d = millimetresToInches(d);
  }
  // The other lists are replaced by assignment; this one is appended to, so a second load would
  // double its entries without the clear.
  s.stockBeltLengthList.clear();
  for (const auto& text : _provider.getBeltLengthList()) {
    s.stockBeltLengthList.push_back(Provider::parseNumber(text));
  }
  s.beltWidthOrGrooveList = _provider.getBeltWidthGrooveList();
  if (s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt &&
      s.lengthUnitOf(DriveSpecField::beltWidth) == LengthUnit::inch) {
    for (auto& entry : s.beltWidthOrGrooveList) {
      // An entry that is not a number keeps its text. 25.4 from the provider becomes 1, written by
      // `formatDouble` or `decimalText` as the caller asks.
      if (auto n = Provider::tryParseNumber(entry)) {
        entry = displayFormat ? formatDouble(millimetresToInches(*n)).toStdString()
                              : decimalText(millimetresToInches(*n));
      }
    }
  }
}

// Passes the form's values to the provider and returns the figures it then holds. The three
// optional arguments replace the form's width and pulley values and go in unconverted, so they
// must already be in the provider's units.
DriveFigures DriveDesignCubit::setUpExistingDrive(const DriveDesignState& s,
                                                  const CalculationParameter& parameter,
                                                  std::optional<std::string> firstWidth,
                                                  std::optional<double> driveRValue,
                                                  std::optional<double> driveNValue) {
  // Direction and adjustable pulley become flags by exact text: anything but "Clockwise" or
  // "DriveN" gives false. A missing service factor is replaced by 1.7 for synchronous and 1.2 for
  // V-belts, the same numbers the state starts with.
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
  // Read last, so that the flange and the speed passed above are already with the provider.
  return _provider.getBeltDrive();
}

// Takes one of three paths after storing the type and sections: a design that already has units is
// calculated again from its own values, a new drive gets the profile's units and defaults, and an
// existing drive is set up for the first time with its lists and starting selections.
void DriveDesignCubit::setDriveDesign(DriveDesignType type,
                                      const std::vector<BeltDriveType>& sections, bool forget,
                                      const std::optional<std::string>& dimension,
                                      const std::optional<std::string>& power,
                                      const std::optional<std::string>& force) {
  // Read before the type is overwritten below. Selections are dropped only between the two
  // existing kinds, where the same field changes meaning: 200 is a diameter for one and a tooth
  // count for the other.
  const auto currentType = state().driveDesignType;
  if (isExistingDesign(currentType) && isExistingDesign(type) && currentType != type) {
    clearDriveSelectionEvent(forget);
  }
  // Written straight into the state, without an emission, so that the copy taken by `next()` below
  // carries both. With no sections the method ends having stored just these two.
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
            toMillimetres(s.lengthUnitOf(DriveSpecField::centerDistance), s.centerDistance));
      } else {
        loadExistingLists(s, true);
        // `getCalculationParameter` reads the cubit's state, not `s`. That is sound here because
        // the copy differs from it only in figures, lists and one-shot flags, none of which the
        // parameter uses.
        s.driveFigures = setUpExistingDrive(
            s, getCalculationParameter(s.lengthUnitOf(DriveSpecField::centerDistance)));
      }
    });
    emitNext(std::move(s));
    return;
  }
  const ProfileUnitChoice profile = profileUnitChoice(dimension, power, force);
  const FieldUnitMap map = profileUnitMap(profile.length, profile.power);
  s.restoreNotice = profileUnitNotice(profile);
  const bool cdInch = profile.length == LengthUnit::inch;
  if (!s.isExisting()) {
    s.selectedDriveRShaftSize = "Unknown";
    s.selectedDriveNShaftSize = "Unknown";
    s.fieldToUnitMap = map;
    // 30 inches are 762 mm, which is why the calculation below is given 762 for an inch profile
    // and 800 otherwise.
    s.centerDistance = cdInch ? 30 : 800;
    // The travel distances start in millimetres and must follow the new map: the default 65
    // becomes about 2.56 for an inch profile.
    s.maxCCTravelDistance = fromMillimetres(profile.length, s.maxCCTravelDistance);
    s.minCCTravelDistance = fromMillimetres(profile.length, s.minCCTravelDistance);
    s.driveFigures = _provider.calculateData(s.driveRSpeed, s.driveNSpeed, cdInch ? 762 : 800);
    emitNext(std::move(s));
    return;
  }
  // First set-up of an existing drive: the lists and units come from the profile map, which
  // `initialize` stores when the screen opens.
  DriveDesignState withMap = s;
  // The map goes only into this working copy. `s` is emitted without it, so `isSetUp()` stays
  // false and `initialize` still takes its first-opening path.
  withMap.fieldToUnitMap = map;
  loadExistingLists(withMap, true);
  // Fetched again because the list in `withMap` may have been turned into inches, while the set-up
  // call below takes the width as the provider gave it.
  const auto engineWidths = _provider.getBeltWidthGrooveList();
  const bool vBelt = type == DriveDesignType::existingTwoPulleyVBelt;
  // Gives the pulley value in the provider's units: the selection converted, or a default when it
  // is 0. A V-belt drive starts at 200 mm, a synchronous one at its first tooth count, or 200 if
  // the list is empty.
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
  const bool diameterInch = profile.length == LengthUnit::inch;
  // The form's counterpart of `engineDiameter`, in the profile's unit: 200 mm is shown as 7.87
  // inches, since 200 / 25.4 is about 7.874. Tooth counts are the same on both sides.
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
  // A stock length that is exactly one of the list's entries is kept; otherwise the nearest one to
  // the calculated belt is chosen.
  const bool inList = std::find(s.stockBeltLengthList.begin(), s.stockBeltLengthList.end(),
                                s.stockBeltLength) != s.stockBeltLengthList.end();
  if (!inList) {
    // The calculated length is in millimetres and the list in stock units, so it is converted
    // before the search. If nothing is found, the old value stays.
    s.stockBeltLength =
        getNearestStockBeltLength(getCalculatedStockBeltLengthOnSelectedBelt(f.beltLength),
                                  s.stockBeltLengthList)
            .value_or(s.stockBeltLength);
  }
  // Unlike the stock length, the actual length is shown in the profile's length unit.
  s.actualBeltLength = fromMillimetres(profile.length, f.beltLength);
  emitNext(std::move(s));
}

// Runs when the screen opens. A design with a unit map is calculated again from its stored values
// and the profile arguments are not used; otherwise the profile's units are applied first. The
// value lists are not loaded here, so an existing drive relies on those `setDriveDesign` put into
// the state.
void DriveDesignCubit::initialize(const std::optional<std::string>& dimension,
                                  const std::optional<std::string>& power,
                                  const std::optional<std::string>& force) {
  auto s = state().next();
  if (s.isSetUp()) {
    setUpOrKeepValues("The drive could not be set up:", [&] {
      if (!s.isExisting()) {
        s.driveFigures = _provider.calculateData(
            s.driveRSpeed, s.driveNSpeed,
            toMillimetres(s.lengthUnitOf(DriveSpecField::centerDistance), s.centerDistance));
      } else {
        s.driveFigures = setUpExistingDrive(
            s, getCalculationParameter(s.lengthUnitOf(DriveSpecField::centerDistance)));
      }
    });
    emitNext(std::move(s));
    return;
  }
  const ProfileUnitChoice profile = profileUnitChoice(dimension, power, force);
  // Once emitted, this map makes `isSetUp()` true, so the next opening keeps the user's units. It
  // must also be in `s` before the set-up below, which reads the units of width and diameters from
  // it.
  s.fieldToUnitMap = profileUnitMap(profile.length, profile.power);
  s.restoreNotice = profileUnitNotice(profile);
  if (!s.isExisting()) {
    s.selectedDriveRShaftSize = "Unknown";
    s.selectedDriveNShaftSize = "Unknown";
    s.driveFigures = _provider.calculateData(s.driveRSpeed, s.driveNSpeed,
                                             toMillimetres(profile.length, s.centerDistance));
    emitNext(std::move(s));
    return;
  }
  const bool cdInch = profile.length == LengthUnit::inch;
  s.driveFigures = setUpExistingDrive(s, {"centerDistance", cdInch ? "762" : "800"});
  // Without figures there is no belt length to start from, so both length fields keep their
  // values.
  if (auto f = currentFigures(s); f.present) {
    s.stockBeltLength =
        getNearestStockBeltLength(getCalculatedStockBeltLengthOnSelectedBelt(f.beltLength),
                                  s.stockBeltLengthList)
            .value_or(s.stockBeltLength);
    s.actualBeltLength = fromMillimetres(profile.length, f.beltLength);
  }
  s.updateTextFields = true;
  emitNext(std::move(s));
}

// Does for a saved record what `getCalculationParameter` does for the form. `stockInches` still
// looks at the cubit's state, so the restored design type has to be stored there before this is
// called.
CalculationParameter DriveDesignCubit::setCalculationParameter(
    const ExistingDriveDesignData& record, LengthUnit unit) const {
  return parameterOf(calculationQuantityOf(
      driveSpecTypeFromString(record.distanceOrBeltLengthCalculationType), record.centerDistance,
      record.stockBeltLength, record.actualBeltLength, unit, stockInches()));
}

// Returns an empty text on success and the reason when the project cannot be restored. Missing
// sections or a missing record also return empty, with nothing emitted. The old selection is
// cleared and the type and sections are stored before any of these checks.
std::string DriveDesignCubit::setDriveHistoryData(std::shared_ptr<const DriveHistoryEntity> record,
                                                  DriveDesignType type,
                                                  const std::vector<BeltDriveType>& sections,
                                                  const std::optional<std::string>& dimension,
                                                  const std::optional<std::string>& power,
                                                  const std::optional<std::string>& force) {
  clearDriveSelectionEvent(false);
  mutableState().driveDesignType = type;
  mutableState().selectedBelts = sections;
  if (sections.empty() || !record) return {};
  // A project that cannot be restored says so: no default design is shown in its place.
  if (std::string reason = unrestorableReason(*record, type); !reason.empty()) return reason;
  _provider.initBeltDrive(sections, type);
  keepFiguresCurrent();
  auto restored = restoredDesignOf(*record, state().next(), dimension, power, force);
  if (!restored) return "It holds no inputs of this kind of drive.";
  DriveDesignState& s = *restored;
  const LengthUnit cdUnit = s.lengthUnitOf(DriveSpecField::centerDistance);
  setUpOrKeepValues("A restored drive could not be set up:", [&] {
    if (!s.isExisting()) {
      s.driveFigures = _provider.calculateData(s.driveRSpeed, s.driveNSpeed,
                                               toMillimetres(cdUnit, s.centerDistance));
    } else {
      loadExistingLists(s, false);
      // Needs the list loaded just above; 0 when no length is found. The calculation takes its
      // lengths from the record, so this changes what the form shows and not what is calculated.
      s.stockBeltLength = nearestStockLength(s.stockBeltLength, s.stockBeltLengthList).value_or(0);
      s.driveFigures =
          setUpExistingDrive(s, setCalculationParameter(*record->existingDriveDesignData, cdUnit));
      // The driven speed is the calculation's, from the restored pulleys.
      if (auto f = currentFigures(s); f.present) s.driveNSpeed = f.driveNSpeed;
    }
  });
  // The record is moved away here, so every read of it has to come earlier.
  s.historyEntity = std::move(record);
  emitNext(std::move(s));
  return {};
}

}  // namespace quorvel

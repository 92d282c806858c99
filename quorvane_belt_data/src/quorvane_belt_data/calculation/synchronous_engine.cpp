/*
 * Turns candidate synchronous drives into result rows. initialMicroOptimization only ranks
 * candidates, leaving the best width and length in the ResultTask. microOptimization and
 * microOptimizationUnderBelting set a width, rate the belt, load the catalogue pulleys and check
 * them; microOptimization02 takes width and margin as given and walks the matching catalogue
 * columns. These passes end in saveResult, which adds noise, tensions, energy and warnings and
 * appends the row. They work on one BeltDriveXY in place, so the width must be set before the
 * rating, the rating before the margin check, and a row saved before the next candidate overwrites
 * it.
 */
#include "quorvane_belt_data/calculation/synchronous_engine.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/drive_efficiency.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/motor_standards.h"
#include "quorvane_belt_data/calculation/pulley_places.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/calculation/sprocket_tooth_limits.h"
#include "quorvane_belt_data/calculation/standard_diameter_index.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

using SyncEngineMath::kPi;

using EngineSupport::isMultipleSolution;
using EngineSupport::numberAt;
using EngineSupport::textAt;
using SectionRows::first;

// One decimal for the row; a value that is not finite has no decimals and stays as it is.
double oneDecimal(double value) {
  return std::isfinite(value) ? MathUtils::roundDecimal(value) : value;
}

// Pulley places already read for one section, found by row and column. _processDrive fills the
// table on first use, so the text cells of a place are not parsed again for later candidates.
struct SyncPlaces {
  PulleyPlaces<PulleyPlace> pulleys;
};

// Parses one catalogue cell into numbers. The weight is taken from the weightB column, and the
// flange diameter is read separately because it is one value for the whole row, not one per
// column.
PulleyPlace readPlace(const SyncBeltData& data, const RecommendedPulleyDiameter& r, int column) {
  const EngineSupport::PulleyNumbers numbers(data, r);
  PulleyPlace p;
  EngineSupport::readPlaceCells(numbers, r, column, EngineSupport::PulleyNumbers::Column::weightB,
                                p);
  p.flangeDiameter = parseLenient(r.flangeDiameter);
  return p;
}

}  // namespace

// Applies the motor's minimum pulley diameter. A run for a single solution, or a driver that is
// not a standard electric motor, keeps the minDiameter it already has.
void setMinDiameter(BeltDriveXY& drive) {
  if (!isMultipleSolution(drive) || !drive.isElectricMotorStandard) return;
  PulleyXY& driver = drive.pulleys.at(0);
  driver.minDiameter = BeltDriveUtils::getNema(1, driver.speed, driver.power);
}

void energyConsumptionCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  const bool friction = ProductLines::isFrictionOrFallback(type);
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  // A diameter that is not a number is passed on to the efficiency lookup instead of being hidden
  // by the other pulley's valid one.
  const double smaller = SyncEngineMath::minOrNaN(driver.diameter, driven.diameter);
  const double power = driver.power;
  // For friction belts ratedPower counts per belt and is multiplied by the belt count; otherwise
  // it already stands for the whole belt.
  const double capacity =
      friction ? drive.belt.ratedPower * drive.belt.beltCount : drive.belt.ratedPower;
  const double efficiency = BeltDriveUtils::getEfficiency(type, smaller, power, capacity);
  // The result is a cost per year, since energyCost is a factor. For example 40 hours, 50 weeks, a
  // cost of 0.1 and 10 kW give 2000, and an efficiency of 0.8 raises that to 2500.
  drive.annualEnergy =
      drive.hoursPerWeek * drive.weeksPerYear * drive.energyCost * power / efficiency;
}

// takesRow asks this before anything else. The answer here is yes for each size, so the stock size
// rejection there only comes into play for an engine that answers differently.
bool SynchronousEngine::offersRow(const BeltDriveType&, const SyncBeltData&, const Belt&) const {
  return true;
}

// Empty text means no line of its own: writeRowWarnings then adds neither text nor line break.
std::string SynchronousEngine::lineWarning(const BeltDriveType&, const Belt&) const {
  return "";
}

std::shared_ptr<const ShaftData> SynchronousEngine::shaftData() const {
  // The loader is handed over rather than called, so run_ decides whether the provider has to be
  // asked.
  return run_.shafts([] { return BeltDataProvider::instance().getShaftDataData(); });
}

// Keeps the order of the catalogue row and drops no entry, so an index into the row's beltWidth
// list fits this list too. A section without a row gives an empty list.
std::vector<double> SynchronousEngine::standardWidths(const SyncBeltData& beltData,
                                                      const BeltDriveType& type) const {
  std::vector<double> widths;
  if (const auto* row = first(beltData.standardPulleyDimensions, type.shortName)) {
    for (const std::string& entry : row->beltWidth) widths.push_back(parseLenient(entry));
  }
  return widths;
}

int SynchronousEngine::getMinStdDiameterIndex(const SyncBeltData& beltData,
                                              const BeltDriveType& type, const BeltDriveXY& drive,
                                              double minDiameter) const {
  return StandardDiameterIndex::first(type, beltData, isMultipleSolution(drive), minDiameter);
}

int SynchronousEngine::getMaxStdDiameterIndex(const SyncBeltData& beltData,
                                              const BeltDriveType& type, const BeltDriveXY& drive,
                                              double maxDiameter) const {
  return StandardDiameterIndex::last(type, beltData, isMultipleSolution(drive), maxDiameter);
}

// Fills in the line card's least slack-off for strict runs. The 0 passed otherwise has no effect,
// because the distance check is skipped when the run is not strict.
void SynchronousEngine::initialMicroOptimization(const std::vector<double>& driverWidths,
                                                 const std::vector<double>& drivenWidths,
                                                 int driverIndex, int drivenIndex, ResultTask& task,
                                                 BeltDriveXY& drive, const Point& templateOrigin,
                                                 const BeltDriveType& type, bool strict) {
  initialMicroOptimization(driverWidths, drivenWidths, driverIndex, drivenIndex, task, drive,
                           templateOrigin, type, strict,
                           strict ? card().centreDistanceSlackOff(task.allowance()) : 0);
}

// Judges one candidate length already placed in the drive. It saves no row; it only updates the
// best width, deviation and length in the task when this candidate beats them.
void SynchronousEngine::initialMicroOptimization(const std::vector<double>& driverWidths,
                                                 const std::vector<double>& drivenWidths,
                                                 int driverIndex, int drivenIndex, ResultTask& task,
                                                 BeltDriveXY& drive, const Point& templateOrigin,
                                                 const BeltDriveType& type, bool strict,
                                                 double minSlackOff) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  const double measured = distance(*driver.origin, *driven.origin);
  // Stored before the checks, so a candidate rejected further down still leaves its centre
  // distance in the task.
  task.centerDistance = measured;
  const double requested = distance(*driver.origin, templateOrigin);

  // Half the sum of the outside diameters is the distance at which the pulleys would touch. With a
  // sum of 300 and a slack-off of 5, a centre distance of 154 is rejected and 155 is kept.
  if (strict && measured < task.outsideDiameterSum / 2 + minSlackOff) {
    countRejection(minCenterDistanceCount);
    return;
  }

  // A manual width stays the user's; otherwise the deciding pulley's list gives it.
  if (belt.beltType != TBeltType::btManual) {
    // The driven pulley decides when it is standard, even if the driver is standard as well. A
    // negative index means no width was found and ends the attempt without counting a rejection.
    // If neither branch applies, the width stays as it was.
    if (driven.isStandard) {
      if (drivenIndex < 0) return;
      belt.width = drivenWidths.at(static_cast<std::size_t>(drivenIndex));
    } else if (driver.isStandard || belt.beltType == TBeltType::btStandard) {
      if (driverIndex < 0) return;
      belt.width = driverWidths.at(static_cast<std::size_t>(driverIndex));
    }
  }

  // Must follow the choice of width, because the margin check below judges the ratedPower this
  // call leaves in the belt.
  powerRatingCalculation(drive, type);

  if (strict) {
    const double margin =
        SyncEngineMath::serviceFactorMargin(belt.ratedPower, task.power, driven.serviceFactor->y);
    if (!SyncEngineMath::marginInBand(margin)) {
      countRejection(serviceFactorCount);
      return;
    }
  }

  const double deviation = std::fabs(measured - requested);
  // Narrower wins first; the distance from the requested centre only breaks ties. If the best is
  // width 50 with deviation 4, then 50 with 3 replaces it, 30 with 9 does too, and 85 with 0 does
  // not. A width that is not a number fails both comparisons and is never taken.
  const bool better = belt.width < task.bestWidth ||
                      (belt.width == task.bestWidth && deviation < task.bestDeviation);
  if (!better) return;
  task.bestWidth = belt.width;
  task.bestDeviation = deviation;
  task.bestLength = belt.length;
}

// The row, column and type are not used here; the check depends only on the pulley as loaded and
// on the shaft table.
void SynchronousEngine::checkShaft(BeltDriveXY& drive, int pulleyIndex, int /*row*/, int /*column*/,
                                   const BeltDriveType& /*type*/,
                                   const std::function<void()>& onOutOfRange) {
  validateShaftSize(drive, pulleyIndex, onOutOfRange);
}

namespace {

// A catalogue pulley whose bushing cannot carry its power, in a run that checks bushings.
bool weakBushing(bool checks, bool strict, const PulleyXY& pulley) {
  return checks && strict &&
         SecondShapeMath::bushingTooWeak(pulley.gFactor, pulley.speed, pulley.power);
}

}  // namespace

// Loads and checks one pulley of a candidate; true means the pass may go on. `handled` refers to
// the caller's own flag, which onOutOfRange sets while checkShaft runs. Passed by value it would
// still read false afterwards and the candidate would carry on.
bool SynchronousEngine::pulleyStep(BeltDriveXY& drive, int index, const SyncBeltData& beltData,
                                   int column, int row, const BeltDriveType& type,
                                   const std::function<void()>& onOutOfRange, const bool& handled,
                                   bool strict) {
  PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(index));
  // A pulley outside the catalogue has no entry to check, so it gets neutral values and passes.
  if (!pulley.isStandard) {
    _setDefaultDriveValues(pulley, drive);
    return true;
  }
  // Loading comes first, because the checks that follow judge the values of this catalogue entry
  // and not those left by the previous candidate.
  _processDrive(pulley, beltData, drive, column, row, type);
  checkShaft(drive, index, row, column, type, onOutOfRange);
  // The callback may have run a complete pass on the same drive, so its values may no longer
  // belong to this candidate.
  if (handled) return false;
  // A maxWidth of 0 means no limit. With a limit of 50, a pulley 60 wide is refused, and one
  // exactly 50 wide passes.
  if (pulley.maxWidth > 0 && pulley.maxWidth < pulley.dWidth) return false;
  if (excludedEntry(pulley, false)) return false;
  if (weakBushing(card().shape.checksBushings, strict, pulley)) {
    countRejection(index == 0 ? driveRBushingCount : driveNBushingCount);
    return false;
  }
  return true;
}

namespace {

// Sets the belt width from the deciding side; false when that side has no index.
bool takeWidth(BeltDriveXY& drive, const std::vector<double>& driverWidths,
               const std::vector<double>& drivenWidths, int driverIndex, int drivenIndex) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  // The driven side goes first, so with two standard pulleys the driver's list is not consulted.
  // When neither side is standard and the belt is not btStandard, the width is left alone and the
  // call still succeeds.
  if (driven.isStandard) {
    if (drivenIndex < 0) return false;
    belt.width = drivenWidths.at(static_cast<std::size_t>(drivenIndex));
  } else if (driver.isStandard || belt.beltType == TBeltType::btStandard) {
    if (driverIndex < 0) return false;
    belt.width = driverWidths.at(static_cast<std::size_t>(driverIndex));
  }
  return true;
}

}  // namespace

// Tries the width at the high indexes and then the one at the low indexes. Each way out of this
// method leads to the low pass, whether the high width is missing, rejected or saved, so one call
// can add up to two rows.
void SynchronousEngine::microOptimization(const std::vector<double>& driverWidths,
                                          const std::vector<double>& drivenWidths, int driverLow,
                                          int driverHigh, int drivenLow, int drivenHigh,
                                          ResultTask& task, BeltDriveXY& drive,
                                          const SyncBeltData& beltData, int driverRow,
                                          int drivenRow, const BeltDriveType& type, bool strict) {
  bool handled = false;
  // Works on the same drive and overwrites its width, rating and pulley values. Nothing of the
  // high candidate can be relied on once it has run.
  auto lowSide = [&] {
    microOptimizationUnderBelting(driverWidths, drivenWidths, driverLow, drivenLow, task, drive,
                                  beltData, driverRow, drivenRow, type, strict);
  };
  if (!takeWidth(drive, driverWidths, drivenWidths, driverHigh, drivenHigh)) {
    lowSide();
    return;
  }
  powerRatingCalculation(drive, type);
  if (strict) {
    const double margin = SyncEngineMath::serviceFactorMargin(drive.belt.ratedPower, task.power,
                                                              drive.pulleys[1].serviceFactor->y);
    if (!SyncEngineMath::marginInBand(margin)) {
      countRejection(serviceFactorCount);
      lowSide();
      return;
    }
  }
  // A shaft that does not fit starts the low pass from inside the check. The flag then tells the
  // code below that this pass has been done, so it is not run a second time.
  const std::function<void()> onOutOfRange = [&] {
    lowSide();
    handled = true;
  };
  // The driven pulley is only tried when the driver passed; otherwise it would be loaded into a
  // drive that the low pass may already have changed.
  if (!pulleyStep(drive, 0, beltData, driverHigh, driverRow, type, onOutOfRange, handled, strict) ||
      !pulleyStep(drive, 1, beltData, drivenHigh, drivenRow, type, onOutOfRange, handled, strict)) {
    if (!handled) lowSide();
    return;
  }
  // Saving has to come before the low pass, which would replace the values of this row.
  saveResult(task, drive, type);
  lowSide();
}

// The low-index half of microOptimization. It has no further width to fall back on, so a failed
// check simply ends it without a row.
void SynchronousEngine::microOptimizationUnderBelting(
    const std::vector<double>& driverWidths, const std::vector<double>& drivenWidths, int driverLow,
    int drivenLow, ResultTask& task, BeltDriveXY& drive, const SyncBeltData& beltData,
    int driverRow, int drivenRow, const BeltDriveType& type, bool strict) {
  bool handled = false;
  if (!takeWidth(drive, driverWidths, drivenWidths, driverLow, drivenLow)) return;
  powerRatingCalculation(drive, type);
  if (strict) {
    const double margin = SyncEngineMath::serviceFactorMargin(drive.belt.ratedPower, task.power,
                                                              drive.pulleys[1].serviceFactor->y);
    // Unlike the other passes, a margin that is not a number passes here.
    if (margin < -0.05 || margin > 3.5) {
      countRejection(serviceFactorCount);
      return;
    }
  }
  // Here the callback only sets the flag, which makes pulleyStep return false and drops the
  // candidate.
  const std::function<void()> onOutOfRange = [&] { handled = true; };
  if (!pulleyStep(drive, 0, beltData, driverLow, driverRow, type, onOutOfRange, handled, strict)) {
    return;
  }
  if (!pulleyStep(drive, 1, beltData, drivenLow, drivenRow, type, onOutOfRange, handled, strict)) {
    return;
  }
  saveResult(task, drive, type);
}

// Saves a row for the catalogue entries that fit the width already in the drive. With two standard
// pulleys each usable driver column is combined with the driven columns, so 2 driver and 3 driven
// columns give up to 6 rows. The margin comes from the caller and is not worked out again here.
void SynchronousEngine::microOptimization02(ResultTask& task, BeltDriveXY& drive,
                                            const SyncBeltData& beltData, int driverRow,
                                            int drivenRow, double margin, const BeltDriveType& type,
                                            bool strict) {
  if (strict && !SyncEngineMath::marginInBand(margin)) {
    countRejection(serviceFactorCount);
    return;
  }
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  auto columns = [&](const PulleyXY& pulley, int row) {
    std::vector<int> found;
    if (!pulley.isStandard) return found;
    const PulleyIndexResult index =
        BeltDriveUtils::getPulleyIndex(lineBelts(), type, row, beltData, drive.belt.width);
    if (index.index < 0) return found;
    // The lookup gives the last matching column and how many there are. An index of 5 with a count
    // of 3 yields columns 3, 4 and 5. An empty list stands for a pulley that is not standard as
    // well as for a width without a match.
    for (int c = index.index - index.count + 1; c <= index.index; ++c) found.push_back(c);
    return found;
  };
  const std::vector<int> driverColumns = columns(driver, driverRow);
  const std::vector<int> drivenColumns = columns(driven, drivenRow);
  auto save = [&] { saveResult(task, drive, type); };
  const bool bushings = card().shape.checksBushings;
  // A catalogue entry is saved unless its bushing is too weak (counted) or the line never uses it.
  auto usable = [&](const PulleyXY& pulley, int& counter) {
    if (weakBushing(bushings, strict, pulley)) {
      countRejection(counter);
      return false;
    }
    return !excludedEntry(pulley, true);
  };
  // Expects the driver to be loaded already and completes it with each driven entry. Without
  // driven columns one row is still saved, with neutral values for that pulley.
  auto fillDriven = [&] {
    if (drivenColumns.empty()) {
      _setDefaultDriveValues(driven, drive);
      save();
      return;
    }
    for (int d : drivenColumns) {
      _processDrive(driven, beltData, drive, d, drivenRow, type);
      if (usable(driven, driveNBushingCount)) save();
    }
  };

  if (driver.isStandard && driven.isStandard) {
    if (driverColumns.empty()) {
      _setDefaultDriveValues(driver, drive);
      fillDriven();
      return;
    }
    for (int c : driverColumns) {
      _processDrive(driver, beltData, drive, c, driverRow, type);
      if (weakBushing(bushings, strict, driver)) {
        // Counted once as a driver rejection; the driven bushing is judged on top of it.
        countRejection(driveRBushingCount);
        // Only the gFactor is loaded, because the driver is already rejected and no row will be
        // saved from this column.
        if (const RecommendedPulleyDiameter* r =
                SectionRows::recommendedAt(beltData, type.shortName, drivenRow)) {
          for (int d : drivenColumns) driven.gFactor = numberAt(r->gFactor, d);
        }
        if (SecondShapeMath::bushingTooWeak(driven.gFactor, driven.speed, driven.power)) {
          countAlso(bothBushingsCount);
        }
        if (excludedEntry(driver, true)) return;
        continue;
      }
      // An excluded driver entry ends the whole pass here, whereas the branch with only a standard
      // driver skips just that column.
      if (excludedEntry(driver, true)) return;
      fillDriven();
    }
  } else if (driver.isStandard) {
    // This clears the belt cost, and _processDrive sets it again for each driver column. Done
    // after the loading, it would leave each row without a belt price.
    _setDefaultDriveValues(driven, drive);
    if (driverColumns.empty()) {
      _setDefaultDriveValues(driver, drive);
      save();
      return;
    }
    for (int c : driverColumns) {
      _processDrive(driver, beltData, drive, c, driverRow, type);
      if (usable(driver, driveRBushingCount)) save();
    }
  } else if (driven.isStandard) {
    _setDefaultDriveValues(driver, drive);
    fillDriven();
  } else {
    // With no catalogue pulley on either side there is nothing to combine, so exactly one attempt
    // to save is made, with a belt cost of 0.
    _setDefaultDriveValues(driver, drive);
    _setDefaultDriveValues(driven, drive);
    save();
  }
}

// Fills the pulley from its catalogue cell, using the kept table when there is one, and prices the
// belt for the present length and width. The belt cost is renewed on each call because both can
// change between candidates.
void SynchronousEngine::_processDrive(PulleyXY& pulley, const SyncBeltData& beltData,
                                      BeltDriveXY& drive, int column, int row,
                                      const BeltDriveType& type) {
  SyncPlaces* places =
      SectionFigures::tables<SyncPlaces>(beltData, type, [] { return SyncPlaces{}; });
  const PulleyPlace* p = places ? places->pulleys.find(row, column) : nullptr;
  // Declared outside the block because p may point to it until the end of the method when there is
  // no table to keep the place in.
  PulleyPlace read;
  if (p == nullptr) {
    const RecommendedPulleyDiameter* r = SectionRows::recommendedAt(beltData, type.shortName, row);
    // A missing row is an error in the caller's index and not a rejected candidate, so it is
    // thrown and not counted.
    if (r == nullptr) throw std::out_of_range("No recommended pulley row " + std::to_string(row));
    read = readPlace(beltData, *r, column);
    p = places ? &places->pulleys.keep(row, column, std::move(read)) : &read;
  }
  p->placeUpToPrice(pulley);
  pulley.sap = p->sap;
  drive.belt.cost = getCosts(type, beltData, drive.belt.length, drive.belt.width);
}

void SynchronousEngine::validateShaftSize(BeltDriveXY& drive, int pulleyIndex,
                                          const std::function<void()>& onOutOfRange) {
  // The temporary shared pointer keeps the shaft table alive until the call returns, including the
  // time the callback runs.
  EngineSupport::checkShaftBore(drive.pulleys.at(static_cast<std::size_t>(pulleyIndex)),
                                *shaftData(), onOutOfRange);
}

// Zero costs mean no price is known. saveResult then reports -1 for the drive cost, and the row
// gets the stock item warning.
void SynchronousEngine::_setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive) {
  EngineSupport::markNonCatalogue(pulley);
  pulley.pCosts = 0;
  drive.belt.cost = 0;
}

// Collects the figures for the tensioning formulas, runs them and spreads the result over belt,
// pulleys and spans. Needs the belt's rating, speed, width and length and both arcs and spans to
// be set beforehand.
void SynchronousEngine::tensioning(const BeltDriveType& type, BeltDriveXY& drive,
                                   const ResultTask& task, const SyncBeltData& beltData) {
  const SyncTensioningSettings& settings = card().tensioning;
  Belt& belt = drive.belt;
  belt.installationTension = 0;
  SyncEngineMath::TensioningInput in;
  in.power = task.power;
  in.ratedPower = belt.ratedPower;
  in.ratedPowerInPull = settings.ratedPowerInPull;
  in.beltSpeed = belt.speed;
  in.width = belt.width;
  in.length = belt.length;
  // The section's mass and modulus, read once per run.
  struct Figures {
    // Remembers which column the modulus was read from, so that kept figures can be compared with
    // the present card. Null means the line has no modulus column.
    std::optional<std::string> BasicSectionDatum::*modulusColumn = nullptr;
    bool basicRow = false;  // the section has a basic data row
    double mass = 0;
    std::optional<double> modulus;
  };
  const auto read = [&] {
    Figures f;
    f.modulusColumn = settings.modulusColumn;
    if (const auto* row = first(beltData.basicSectionData, type.shortName)) {
      f.basicRow = true;
      f.mass = parseLenient(row->massPerWidthAndLength);
      if (settings.modulusColumn != nullptr) f.modulus = parseLenient(row->*settings.modulusColumn);
    }
    return f;
  };
  Figures figures = SectionFigures::of<Figures>(beltData, type, read);
  // Kept figures of another line card's engine (a test's) are not this card's.
  if (figures.modulusColumn != settings.modulusColumn) figures = read();
  // Without a basic data row, mass and modulus stay at 0 in the input.
  if (figures.basicRow) {
    in.mass = figures.mass;
    // The modulus has a value here, because read() fills it whenever both the row and the column
    // exist.
    if (figures.modulusColumn != nullptr) in.modulus = *figures.modulus;
  }
  in.newBeltFactor = settings.newBeltFactor;
  for (std::size_t i = 0; i < 2; ++i) {
    in.wrapAngles[i] = drive.pulleys.at(i).arc->angle;
    in.spanLengths[i] = drive.pulleys.at(i).span->length;
  }
  const SyncEngineMath::TensioningResult out = SyncEngineMath::tensioning(in);

  // Pull, ratio factor and centrifugal tension go only to the pulley with the smaller wrap; the
  // other keeps whatever it held in those fields.
  PulleyXY& reference = drive.pulleys.at(static_cast<std::size_t>(out.referencePulley));
  reference.arc->e = out.effectivePull;
  reference.span->t = out.ratioFactor;
  reference.span->c = out.centrifugalTension;
  belt.installationTension = out.installationTension;
  belt.maxInstallationTension = out.maxInstallationTension;
  for (std::size_t i = 0; i < 2; ++i) {
    PulleyXY& pulley = drive.pulleys.at(i);
    // Both pulleys carry the same hub load, and both coordinates hold the same number, so the
    // pairs in the result row repeat it.
    pulley.operatingHubLoad = Point{out.operatingHubLoad, out.operatingHubLoad};
    pulley.runInHubLoad = Point{out.runInHubLoad, out.runInHubLoad};
    pulley.installationHubLoad = Point{out.installationHubLoad, out.installationHubLoad};
    SpanXY& span = *pulley.span;
    span.un = out.spans[i].un;
    span.nn = out.spans[i].nn;
    span.q = out.spans[i].q;
    span.uf = out.spans[i].uf;
    span.nf = out.spans[i].nf;
  }
}

namespace {

// The section's speed limit and outside differential that a synchronous row reads.
struct SyncRowFigures {
  // Stays 0 when the section has no speed row, and then any positive belt speed exceeds it and
  // brings up the high speed warning.
  double sectionMaxSpeed = 0;
  double outsideDifferential = 0;
  bool friction = false;
};

// Read once per run.
SyncRowFigures syncRowFigures(const SyncBeltData& data, const BeltDriveType& type) {
  // The result is kept for later rows, so the function may depend on the catalogue and the type
  // but not on the drive at hand.
  return SectionFigures::of<SyncRowFigures>(data, type, [&] {
    SyncRowFigures f;
    if (const auto* row = first(data.maximumBeltSpeed, type.shortName)) {
      f.sectionMaxSpeed = parseLenient(row->maximumBeltSpeed);
    }
    f.outsideDifferential = data.index().outsideDifferential(type.shortName);
    f.friction = BeltDriveUtils::isFriction(type);
    return f;
  });
}

}  // namespace

// The gate in front of saveResult's work: a refused candidate leaves before its noise, tensions
// and costs are worked out. The reason is noted only for a run on a specific existing drive.
bool SynchronousEngine::takesRow(const BeltDriveXY& drive, const BeltDriveType& type,
                                 const SyncBeltData& data) const {
  if (!offersRow(type, data, drive.belt)) {
    if (drive.solutionType == TSolutionType::stSpecific) {
      noteExistingDriveRejection(kStockSizeRejection);
    }
    return false;
  }
  // Values the row rounds to whole numbers must be finite.
  if (!std::isfinite(drive.belt.length) || !std::isfinite(drive.belt.width) ||
      !std::isfinite(drive.pulleys.at(1).speed)) {
    countRejection(otherReasonsCount);
    return false;
  }
  return true;
}

void SynchronousEngine::writeRowWarnings(std::string& warnings, const BeltDriveXY& drive,
                                         const ResultTask& task, const BeltDriveType& type,
                                         double actual, double sectionMaxSpeed,
                                         bool reducedLife) const {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const Belt& belt = drive.belt;
  // Clearing keeps the buffer's memory for the next row. The texts appear in the order of the
  // calls below, each closed by a line break.
  warnings.clear();
  auto warn = [&](bool condition, const char* text) {
    if (!condition) return;
    warnings += text;
    warnings += '\n';
  };
  const bool bothStandard = driver.isStandard && driven.isStandard;
  const bool anyFit = [&](std::initializer_list<const char*> fits) {
    for (const char* fit : fits) {
      if (driver.fit == fit || driven.fit == fit) return true;
    }
    return false;
  }({"MPB", "SLB"});
  warn(anyFit, "# MPB or SLB sprockets have to be bored for shaft or bushing!");
  if (const std::string line = lineWarning(type, belt); !line.empty()) {
    warnings += line;
    warnings += '\n';
  }
  warn(true, "Check shaft lengths!");
  // Small shortfalls are tolerated: a required 1.5 against 1.495 gives no warning, against 1.48 it
  // does.
  warn(requiredServiceFactor - actual >= 0.01, "Under belting solution!");
  // A belt cost of 0 counts as not priced and therefore as possibly not in stock.
  warn(belt.beltType == TBeltType::btOptimal || !belt.isStandardLength || belt.cost == 0 ||
           !bothStandard,
       "The belt and sprocket may not be a stock item. Contact your sales representative for "
       "availability and lead time!");
  warn(card().shape.usesFlanges && flangedAtStart.has_value() && !flangedAtStart->item1 &&
           !flangedAtStart->item2,
       "Check if pulley has a flange.");
  warn(!bothStandard, "Taper-lock bush fit not available!");
  warn(!belt.isStandardLength, "Special belt length. Check if available!");
  warn(task.teethInMesh < 6, "Warning a sprocket has less than 6 teeth in mesh!");
  warn(!drive.isElectricMotorStandard || drive.solutionType == TSolutionType::stSpecific,
       "Ensure Driver and Driven bearings can handle hub load!");
  warn(true, "Drive must be properly aligned to give intended service life!");
  warn(driven.speedRatio < 1, "Speed-up drive! The required service factor has been increased!");
  warn(belt.noise > 85, "Noise levels over 85(dB(A)), may need noise protection for personnel!");
  warn(actual > 2.5,
       "Service factor is greater than 2.5, contact Velmora for minimum tension requirements!");
  warn(driver.fit == "FSB" || driven.fit == "FSB",
       "Shaft used in conjunction with finished bores should use ANSI h6 tolerance to achieve "
       "the recommended ANSI class LC2 fit!");
  // Shared by two independent tests, the fixed 33 m/s and the section's own limit. Each one that
  // holds adds its own line.
  const char* highSpeed =
      "Special material/balancing is required due to high belt speed! Please contact your "
      "sprocket/pulley supplier or Velmora technical representative";
  warn(belt.speed > 33, highSpeed);
  warn(belt.speed > sectionMaxSpeed, highSpeed);
  warn(reducedLife, "This drive should only be used if a reduction in life is allowable!");
}

// Completes the candidate and appends its row. Changes the drive and the task as it goes, so
// callers must not expect the earlier values afterwards.
void SynchronousEngine::saveResult(ResultTask& task, BeltDriveXY& drive,
                                   const BeltDriveType& type) {
  // Held for the whole method, because `data` refers into the catalogue it owns.
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const SyncBeltData& data = *catalogue;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  if (!takesRow(drive, type, data)) return;

  belt.beltCount = 1;
  // These point into the drive and are valid only as long as it lives.
  task.driver = &driver;
  task.driven = &driven;
  const double beltSpeed = belt.speed;
  const double drivenSpeed = driven.speed;

  const SyncRowFigures figures = syncRowFigures(data, type);
  const double overall = EngineSupport::overallLength(driver, driven, figures.outsideDifferential);

  // The candidate completed: its pulleys' faces, its cost, noise, tensions and energy, and the
  // service factor it reaches.
  const double faceWidth = getSPDim(type, data, belt.width);
  driver.thickness = faceWidth;
  driven.thickness = faceWidth;
  drive.driveCost = driver.pCosts + driven.pCosts + belt.cost;
  noiseCalculation(type, drive);
  tensioning(type, drive, task, data);
  energyConsumptionCalculation(type, drive);
  const double actual = belt.ratedPower / task.power;
  // From here on the driven side holds the reached factor. The row's required factor is therefore
  // read from the driver.
  driven.serviceFactor->y = actual;

  const int driverTeeth = diameterToNt(type, data, driver.diameter);
  const int drivenTeeth = diameterToNt(type, data, driven.diameter);
  // Each pulley is judged at its own speed, and one with too few teeth is enough to mark the row.
  const bool reducedLife = driverTeeth < BeltDriveUtils::getWarnTeeth(type, driver.speed) ||
                           drivenTeeth < BeltDriveUtils::getWarnTeeth(type, driven.speed);

  // Written into this thread's buffer, then copied out at its final size: one allocation per
  // row instead of one for each growth step.
  thread_local std::string warnings;
  writeRowWarnings(warnings, drive, task, type, actual, figures.sectionMaxSpeed, reducedLife);

  // -1 stands for an unknown noise level. Rounding applies to the row only: 85.3 is shown as 85
  // but still triggers the warning for more than 85.
  const double noiseLevel =
      (belt.noise == 0 || !std::isfinite(belt.noise)) ? -1 : roundHalfAway(belt.noise);
  // One missing price would make the sum too low, so the total is shown only when both pulleys and
  // the belt have a cost.
  const bool allPriced = driver.pCosts != 0 && driven.pCosts != 0 && belt.cost != 0;
  const std::string shortName = getShortName(type, belt.width);

  // Stored after the warnings are written, so the flange warning is based on the flags held before
  // this row, while the row itself shows the new ones. A run on a specific drive leaves the stored
  // flags alone.
  if (card().shape.usesFlanges && drive.solutionType != TSolutionType::stSpecific) {
    flangedAtStart = Tuple2<bool, bool>{driver.flanged, driven.flanged};
  }

  EngineSupport::appendRow(results, [&] {
    // The fields must stay in the order in which SolutionData declares them. The driven speed is
    // rounded twice, to one decimal and then to a whole number, so 1749.46 becomes 1749.5 and then
    // 1750. Dividing by 0.00508 turns m/s into ft/min: 10 m/s is shown as 1968.5. Span force,
    // deflection and frequency are those of the driver's span.
    return SolutionData{
        .beltTypeName = std::string(card().displayName),
        .beltPartNumber = card().designation(belt.length, shortName, belt.width),
        .driveRDiameter = static_cast<double>(driverTeeth),
        .driveNDiameter = static_cast<double>(drivenTeeth),
        .driveNSpeed = roundHalfAway(MathUtils::roundDecimal(drivenSpeed)),
        .beltSpeed = oneDecimal(beltSpeed / 0.00508),
        .overallLength = oneDecimal(overall),
        .annualEnergy = oneDecimal(drive.annualEnergy),
        .noiseLevel = noiseLevel,
        .actualServiceFactor = oneDecimal(actual),
        .overallWidth = oneDecimal(BeltDriveUtils::getOverallWidth(drive.pulleys)),
        .bushing = driver.fit + "/" + driven.fit,
        .driveCost = allPriced ? drive.driveCost : -1,
        .centerDistance = oneDecimal(distance(*driver.origin, *driven.origin)),
        .isReducedLife = reducedLife,
        .beltDriveType = type,
        .power = {task.power, belt.ratedPower},
        .requiredServiceFactor =
            figures.friction ? driver.serviceFactor->x : driver.serviceFactor->y,
        .energyCost = drive.energyCost,
        .operatingHubLoad = {driver.operatingHubLoad.x, driver.operatingHubLoad.y},
        .installationHubLoad = {driver.installationHubLoad.x, driver.installationHubLoad.y},
        .installationTension = {belt.maxInstallationTension, belt.installationTension},
        .tensionForce = {driver.span->nf, driver.span->uf},
        .tensionDeflection = driver.span->q,
        .spanLength = driver.span->length,
        .driveRSpeed = driver.speed,
        .tensionFrequency = {driver.span->nn, driver.span->un},
        .flangeDiameters = {driver.flangeDiameter, driven.flangeDiameter},
        .pulleyWidths = {driver.dWidth, driven.dWidth},
        .beltCountAndWidth = {belt.beltCount, belt.width},
        .pulleyWeights = {driver.weight, driven.weight},
        .shaftSizes = {driver.shaftSize, driven.shaftSize},
        .centerDistanceAllowances = {belt.takeUpAllowance, belt.slackOffAllowance},
        .pitchDiameters = Tuple2<double, double>{driver.diameter, driven.diameter},
        .pulleyPartNames = std::nullopt,
        .isFriction = figures.friction,
        .flangedPulleys = flangedAtStart.value_or(Tuple2<bool, bool>{false, false}),
        .warnings = std::string(warnings),
        .sapNumbers = {driver.sap, driven.sap,
                       getBeltSAPNumber(type, data, belt.length, belt.width)},
    };
  });
}

}  // namespace quorvane

#include "quorvane_belt_data/calculation/ostrel.h"

#include <cmath>
#include <limits>

#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/motor_standards.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

using EngineSupport::entryAt;
using EngineSupport::numberAt;
using EngineSupport::textAt;
using EngineSupport::wholeCount;
using SectionRows::first;

}  // namespace

Ostrel& Ostrel::_instance() {
  static Ostrel instance;
  return instance;
}

void Ostrel::setMinDiameter(BeltDriveXY& drive) {
  if ((drive.solutionType != TSolutionType::stMultipleGen &&
       drive.solutionType != TSolutionType::stMultiplePos) ||
      !drive.isElectricMotorStandard) {
    return;
  }
  PulleyXY& driver = drive.pulleys.at(0);
  driver.minDiameter = BeltDriveUtils::getEUMotorStandard(driver.speed, driver.power);
}

void Ostrel::applyMinDiameter(const BeltDriveType& /*type*/, BeltDriveXY& drive) {
  setMinDiameter(drive);
}

void Ostrel::clearLeftovers(BeltDriveXY& drive) {
  // The line reads no prices and no names: what an earlier engine of the same calculation
  // wrote into the shared pulleys and belt must not appear on ribbed rows.
  for (std::size_t i = 0; i < 2; ++i) {
    PulleyXY& pulley = drive.pulleys.at(i);
    pulley.pCosts = 0;
    pulley.pName.clear();
    pulley.sap.clear();
  }
  drive.belt.cost = 0;
  drive.belt.catalogueName.clear();
}

void Ostrel::_processDrive(PulleyXY& pulley, const VBeltData& data, int column, int row,
                           const BeltDriveType& type) {
  using Column = EngineSupport::PulleyNumbers::Column;
  const RecommendedPulleyDiameter& r = rowAt(data, type, row);
  const EngineSupport::PulleyNumbers numbers(data, r);
  const auto fit = entryAt(r.nominalTaperLockBushFit, column);
  pulley.fit = fit ? *fit : std::string();
  pulley.flangeDiameter = numberAt(numbers[Column::flangeDia], column);
  pulley.weight = numberAt(numbers[Column::weightB], column);
  if (pulley.shaftType == TShaftType::stMetric) {
    pulley.minHole = numberAt(numbers[Column::minHoleMetric], column);
    pulley.maxHole = numberAt(numbers[Column::maxHoleMetric], column);
  } else {
    pulley.minHole = numberAt(numbers[Column::minHoleSAE], column);
    pulley.maxHole = numberAt(numbers[Column::maxHoleSAE], column);
  }
  const auto sap = entryAt(r.sap, column);
  pulley.sap = sap ? *sap : std::string();
  pulley.dWidth = numberAt(numbers[Column::dWidth], column);
}

void Ostrel::_setDefaultDriveValues(PulleyXY& pulley) {
  EngineSupport::markNonCatalogue(pulley);
}

void Ostrel::processPulley(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& /*drive*/,
                           int column, int row, const BeltDriveType& type) {
  _processDrive(pulley, data, column, row, type);
}

void Ostrel::defaultPulley(PulleyXY& pulley, BeltDriveXY& /*drive*/, const VBeltData& /*data*/,
                           const BeltDriveType& /*type*/) {
  _setDefaultDriveValues(pulley);
}

bool Ostrel::bushingCarries(const PulleyXY& /*pulley*/, const BeltDriveXY& /*drive*/) const {
  return true;
}

void Ostrel::microOptimization02(int lowCount, int highCount, ResultTask& task, BeltDriveXY& drive,
                                 const VBeltData& data, int driverRow, int drivenRow,
                                 const BeltDriveType& type, bool strict) {
  if (highCount >= 0) {
    givenCount(highCount, false, task, drive, data, driverRow, drivenRow, type, strict);
  }
  microOptimization02UnderBelting(lowCount, task, drive, data, driverRow, drivenRow, type, strict);
}

void Ostrel::microOptimization02UnderBelting(int lowCount, ResultTask& task, BeltDriveXY& drive,
                                             const VBeltData& data, int driverRow, int drivenRow,
                                             const BeltDriveType& type, bool strict) {
  if (lowCount < 0) return;
  givenCount(lowCount, true, task, drive, data, driverRow, drivenRow, type, strict);
}

void Ostrel::givenCount(int count, bool underBelting, ResultTask& task, BeltDriveXY& drive,
                        const VBeltData& data, int driverRow, int drivenRow,
                        const BeltDriveType& type, bool strict) {
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  drive.belt.beltCount = count;
  const int driverPosition = OstrelData::getPulleyIndex(type, driverRow, data, count);
  const int drivenPosition = OstrelData::getPulleyIndex(type, drivenRow, data, count);
  if (strict) {
    const double m = drive.belt.ratedPower / (task.power * driven.serviceFactor->x) * count - 1;
    if (!bandAccepts(m, !underBelting)) return;
  }
  if (!driver.isStandard || driverPosition == -1) {
    _setDefaultDriveValues(driver);
  } else {
    _processDrive(driver, data, driverPosition, driverRow, type);
  }
  if (!driven.isStandard || drivenPosition == -1) {
    _setDefaultDriveValues(driven);
  } else {
    _processDrive(driven, data, drivenPosition, drivenRow, type);
  }
  saveResult(task, drive, type);
}

void Ostrel::tensioning(const BeltDriveType& type, BeltDriveXY& drive, const VBeltData& data) {
  // The section's tension figures, read once per run.
  struct Figures {
    double diameterDifferential = 0;
    bool basicRow = false;  // the section has a basic data row
    double mass = 0;
    double modulus = 0;
  };
  const Figures figures = SectionFigures::of<Figures>(data, type, [&] {
    Figures f;
    f.diameterDifferential = OstrelData::getDDDiff(type, data);
    if (const auto* row = first(data.basicSectionData, type.shortName)) {
      f.basicRow = true;
      f.mass = parseLenient(row->massPerRibLength);
      f.modulus = parseLenient(row->beltModulusFactorPerRib);
    }
    return f;
  });
  FrictionMath::TensionInput in = driveTensionInput(drive);
  in.diameterDifferential = figures.diameterDifferential;
  in.mode = FrictionMath::TensionMode::ribbed;
  if (figures.basicRow) {
    in.mass = figures.mass;
    in.modulus = figures.modulus;
  }
  const FrictionMath::TensionResult out = FrictionMath::tension(in);
  writeTension(out, drive);
}

FrictionEngine::RowParts Ostrel::rowParts(const ResultTask& /*task*/, const BeltDriveXY& drive,
                                          const BeltDriveType& type, const VBeltData& data,
                                          double /*beltSpeed*/, double drivenSpeed) const {
  const Belt& belt = drive.belt;
  RowParts parts;
  parts.beltTypeName = card().rowName;
  // Length in tenths of an inch, profile letter, rib count: "750 J 6".
  parts.beltPartNumber = formatFixed(std::round(belt.length / 25.4 * 10), 0) + " " +
                         OstrelData::getShortName(type, belt.width) + " " +
                         formatFixed(roundHalfAway(belt.beltCount), 0);
  parts.drivenSpeed = drivenSpeed;
  parts.beltSap = OstrelData::getBeltSAPNumber(type, wholeCount(belt.beltCount), data, belt.length);
  return parts;
}

}  // namespace quorvane

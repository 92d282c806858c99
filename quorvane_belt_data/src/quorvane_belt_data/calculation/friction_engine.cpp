#include "quorvane_belt_data/calculation/friction_engine.h"

// The engine's entry: the section's tables read once, the pulley pairs in their rows, and each
// pair judged on speed, centre distance and belt speed before its stock length and passes.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "quorvane_belt_data/calculation/engine_run_start.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/friction_engine_run.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/standard_diameter_index.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

using EngineSupport::isMultipleSolution;
using FrictionRun::log10Of;

std::shared_ptr<const VBeltData> FrictionEngine::lineData() const {
  if (run_.line()) return run_.line();
  return catalogueOverride ? catalogueOverride : providerData();
}

std::shared_ptr<const ShaftData> FrictionEngine::shaftData() const {
  return run_.shafts([this] {
    return shaftCatalogueOverride ? shaftCatalogueOverride
                                  : BeltDataProvider::instance().getShaftDataData();
  });
}

std::vector<const RecommendedPulleyDiameter*> FrictionEngine::sectionRows(
    const VBeltData& data, const std::string& section) {
  std::vector<const RecommendedPulleyDiameter*> rows;
  if (const CatalogueIndex::Section* indexed = data.index().section(section)) {
    rows.reserve(indexed->recommendedRows.size());
    for (std::size_t row : indexed->recommendedRows) {
      rows.push_back(&data.recommendedPulleyDiameters[row]);
    }
  }
  return rows;
}

const RecommendedPulleyDiameter& FrictionEngine::rowAt(const VBeltData& data,
                                                       const BeltDriveType& type, int row) {
  const CatalogueIndex::Section* indexed = data.index().section(type);
  if (!indexed || row < 0 || row >= static_cast<int>(indexed->recommendedRows.size())) {
    throw std::out_of_range("No recommended pulley row " + std::to_string(row) + " for " +
                            type.shortName);
  }
  return data.recommendedPulleyDiameters[indexed->recommendedRows[static_cast<std::size_t>(row)]];
}

int FrictionEngine::getMinStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                                           const BeltDriveXY& drive, double minDiameter) const {
  return StandardDiameterIndex::first(type, beltData, isMultipleSolution(drive), minDiameter);
}

int FrictionEngine::getMaxStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                                           const BeltDriveXY& drive, double maxDiameter) const {
  return StandardDiameterIndex::last(type, beltData, isMultipleSolution(drive), maxDiameter);
}

FrictionEngine::SectionRating FrictionEngine::sectionRating(const VBeltData& data,
                                                            const std::string& section) const {
  SectionRating rating;
  rating.pitchDifferential = card().pitchDifferential(data, section);
  if (const auto* row = SectionRows::first(data.powerRatingConstants, section)) {
    rating.k = {parseLenient(row->k1), parseLenient(row->k2), parseLenient(row->k3),
                parseLenient(row->k4), parseLenient(row->k5), parseLenient(row->k6)};
  }
  if (data.baseBeltLength) {
    if (const auto* row = SectionRows::first(*data.baseBeltLength, section)) {
      rating.baseLength = parseLenient(row->baseBeltLength);
    }
  }
  return rating;
}

bool FrictionEngine::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const VBeltData& data,
                                            const std::string& section) const {
  return rate(drive, belt, sectionRating(data, section));
}

bool FrictionEngine::rate(const BeltDriveXY& drive, Belt& belt, const SectionRating& section) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double n = driver.speed > driven.speed ? driver.speed : driven.speed;
  const double smaller = driver.diameter < driven.diameter ? driver.diameter : driven.diameter;
  const double d = smaller + section.pitchDifferential;
  const double a0 = driver.arc->angle;
  const double a1 = driven.arc->angle;
  const double theta = a0 < a1 ? a0 : a1;
  const double rating = FrictionMath::beltRating(section.k, n, d, belt.length, section.baseLength,
                                                 driven.speedRatio, theta);
  belt.ratedPower = rating;
  if (!(rating > 0)) return false;
  belt.theoreticalWidth = belt.designPower / rating;
  return true;
}

void FrictionEngine::calculateResults(const BeltDriveType& type, BeltDriveXY& drive,
                                      ResultTask& task, const PulleyXY& drivenTemplate,
                                      bool strict) {
  RunContext own;
  calculateResults(type, drive, task, drivenTemplate, strict, own);
}

void FrictionEngine::calculateResults(const BeltDriveType& type, BeltDriveXY& drive,
                                      ResultTask& task, const PulleyXY& drivenTemplate, bool strict,
                                      RunContext& context) {
  // This engine's own catalogues first, then the run context's, then the loaded ones.
  std::shared_ptr<const VBeltData> catalogue = catalogueOverride;
  if (!catalogue) catalogue = context.catalogueOverride(ProductLines::of(type));
  if (!catalogue) catalogue = providerData();
  const EngineRunStart<VBeltData> start(
      run_, std::move(catalogue),
      shaftCatalogueOverride ? shaftCatalogueOverride : context.shaftsOverride(), type, context,
      results);
  const VBeltData& data = start.data();
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  EngineSupport::ServiceFactorRestore serviceFactorGuard(driven);
  requiredServiceFactor = driven.serviceFactor->x;
  clearLeftovers(drive);
  applyMinDiameter(type, drive);

  int driverFirst = 1, driverLast = 1, drivenFirst = 1, drivenLast = 1;
  if (driver.isStandard) {
    driverFirst = getMinStdDiameterIndex(data, type, drive, driver.minDiameter);
    driverLast = getMaxStdDiameterIndex(data, type, drive, driver.maxDiameter);
  }
  if (driven.isStandard) {
    drivenFirst = getMinStdDiameterIndex(data, type, drive, driven.minDiameter);
    drivenLast = getMaxStdDiameterIndex(data, type, drive, driven.maxDiameter);
  }
  if (drive.solutionType != TSolutionType::stSpecific) driven.speed = drivenTemplate.speed;

  Run::Tables ownTables;
  Run::Tables* kept = SectionFigures::tables<Run::Tables>(data, type, [] { return Run::Tables{}; });
  Run::Tables& tables = kept ? *kept : ownTables;
  if (tables.engine != &typeid(*this)) {
    // Read by another engine class (a test's), or not read yet.
    Run::Tables read;
    read.rows = sectionRows(data, type.shortName);
    // The index's diameters run in the order of its rows, which sectionRows gives.
    if (const CatalogueIndex::Section* indexed = data.index().section(type.shortName)) {
      read.diameters = rowDiameters(*indexed);
    }
    read.outsideDifferential = data.index().outsideDifferential(type.shortName);
    read.rating = sectionRating(data, type.shortName);
    if (const auto* row = SectionRows::first(data.maximumBeltSpeed, type.shortName)) {
      read.maxSpeed = parseLenient(row->maximumBeltSpeed);
    }
    if (const auto* row = SectionRows::first(data.overallBeltSpeed, type.shortName)) {
      read.overallSpeed = parseLenient(row->overallBeltSpeed);
    }
    for (const auto& vertex : data.sectionSelectionGraphs) {
      if (vertex.section && *vertex.section == type.shortName) {
        read.chart.push_back(
            {parseLenient(vertex.logDesignPower), parseLenient(vertex.logFasterShaftSpeed)});
      }
    }
    // Complete or not at all: a read that fails keeps nothing.
    read.engine = &typeid(*this);
    tables = std::move(read);
  }
  Run run{type, drive, task, data, drivenTemplate, strict, tables};
  run.search.emplace(type, data, context.accelerated());
  run.window = SyncEngineMath::SpeedWindow::of(driven.speed, driven.minSpeed, driven.maxSpeed);
  if (drive.solutionType == TSolutionType::stSpecific) {
    // An existing drive's driven speed comes from the set-up, which reads the datum differential;
    // the ribbed lines rate with the effective one, and on small pulleys the two ratios differ by
    // more than the tolerance, so the drive's own pulleys fell outside its window. Its window is
    // centred on the speed the line's differential gives these pulleys.
    const double dd = tables.rating.pitchDifferential;
    const double own = driver.speed * (driver.diameter + dd) / (driven.diameter + dd);
    if (std::isfinite(own)) {
      run.window = SyncEngineMath::SpeedWindow::of(own, driven.minSpeed, driven.maxSpeed);
    }
  }

  // Most pairs lie surely outside the speed window: they are only counted. What placing such a
  // pair writes, the next pair judged writes over, so only the last pair of the run is placed
  // if it is one of them.
  std::optional<std::pair<int, int>> unplaced;
  const int rowCount = static_cast<int>(tables.rows.size());
  const double dd = tables.rating.pitchDifferential;
  // A row index outside the section names no pulley: its pairs are not tried.
  const int nFirst = std::max(drivenFirst, 0);
  const int nLast = std::min(drivenLast, rowCount - 1);
  for (int r = std::max(driverFirst, 0); r <= driverLast && r < rowCount; ++r) {
    int n = nFirst;
    while (n <= nLast) {
      // The pairs up to the next one judged, with what they read held: only judging a pair
      // can change it. The diameters and ratio exactly as placing the pair gives them.
      const double d1 =
          driver.isStandard ? tables.diameters[static_cast<std::size_t>(r)] : driver.diameter;
      const bool drivenStandard = driven.isStandard;
      const double drivenDiameter = driven.diameter;
      const double driverSpeed = driver.speed;
      const SyncEngineMath::SpeedWindow window = run.window;
      const int firstOutside = n;
      const bool finite =
          std::isfinite(window.low) && std::isfinite(window.high) && std::isfinite(driverSpeed);
      if (finite && drivenStandard) {
        n += FrictionMath::surelyOutsideRun(window.low, window.high, driverSpeed, d1 + dd,
                                            tables.diameters.data() + n, dd, nLast + 1 - n);
      } else if (finite &&
                 FrictionMath::surelyOutsideFiniteWindow(window.low, window.high, driverSpeed,
                                                         (drivenDiameter + dd) / (d1 + dd))) {
        // A custom driven pulley gives every pair of the row the same ratio.
        n = nLast + 1;
      }
      if (n > firstOutside) {
        // Counted together: nothing reads the counts between these pairs.
        countRejections(otherReasonsCount, n - firstOutside);
        unplaced.emplace(r, n - 1);
      }
      if (n > nLast) break;
      unplaced.reset();
      evaluatePair(run, r, n);
      ++n;
    }
  }
  if (unplaced) {
    const double ratio = placePair(run, unplaced->first, unplaced->second);
    run.unwrittenPair = {ratio, driver.speed};
  }
  if (run.unwrittenPair) {
    driven.speedRatio = FrictionMath::pairRatio(run.unwrittenPair->ratio);
    driven.speed = FrictionMath::pairSpeed(run.unwrittenPair->driverSpeed, driven.speedRatio);
  }
}

double FrictionEngine::placePair(Run& run, int r, int n) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);

  driven.serviceFactor->x = requiredServiceFactor;
  if (driver.isStandard) driver.diameter = run.tables.diameters[static_cast<std::size_t>(r)];
  if (driven.isStandard) driven.diameter = run.tables.diameters[static_cast<std::size_t>(n)];
  const double d1 = driver.diameter;
  const double d2 = driven.diameter;

  task.centerDistance = distance(*driver.origin, *driven.origin);
  task.outsideDiameterSum = d1 + d2 + 2 * run.tables.outsideDifferential;
  const double dd = run.tables.rating.pitchDifferential;
  return (d2 + dd) / (d1 + dd);
}

void FrictionEngine::evaluatePair(Run& run, int r, int n) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  const int rowCount = static_cast<int>(run.tables.rows.size());
  // A row index outside the section (an existing drive of a section without rows, a custom
  // pulley in a section without a second row) names no pulley: the pair is not tried.
  if (r < 0 || r >= rowCount || n < 0 || n >= rowCount) return;
  const double ratio = placePair(run, r, n);
  const double d1 = driver.diameter;
  const double dd = run.tables.rating.pitchDifferential;

  // The speed window first: only pairs that make the speed are judged on centre distance, so
  // an empty result is explained by its real cause.
  if (FrictionMath::surelyOutsideWindow(run.window.low, run.window.high, driver.speed, ratio)) {
    // Nothing reads the pair's ratio and speed before the next pair writes them: they are
    // written only if this pair is the run's last.
    run.unwrittenPair = {ratio, driver.speed};
    countRejection(otherReasonsCount);
    return;
  }
  run.unwrittenPair.reset();
  driven.speedRatio = FrictionMath::pairRatio(ratio);
  driven.speed = FrictionMath::pairSpeed(driver.speed, driven.speedRatio);
  if (!run.window.contains(driven.speed)) {
    countRejection(otherReasonsCount);
    return;
  }
  const bool existing = drive.solutionType == TSolutionType::stSpecific;
  if (task.centerDistance < 0.55 * task.outsideDiameterSum) {
    countRejection(otherReasonsCount);
    if (existing) {
      noteExistingDriveRejection(belt.isCollision ? kOverlapRejection : kEnteredCentreRejection);
    }
    return;
  }

  belt.speed = driver.speed * (d1 + dd) / 19098.6;
  if (run.strict && belt.speed > run.tables.maxSpeed) {
    countRejection(maxBeltSpeedCount);
    return;
  }
  if (belt.speed > run.tables.overallSpeed) {
    countRejection(otherReasonsCount);
    if (existing) noteExistingDriveRejection(kOverallSpeedRejection);
    return;
  }

  belt.designPower = driven.serviceFactor->x * driven.power;
  task.power = driven.power;
  if (belt.designPower < driver.power) {
    belt.designPower = driver.power;
    driven.serviceFactor = std::make_shared<Point>(Point{1, 1});
    task.power = driver.power;
  }

  if (run.strict) {
    const double faster = driver.speed > driven.speed ? driver.speed : driven.speed;
    if (!SyncEngineMath::insideSelectionChart(run.tables.chart, log10Of(belt.designPower),
                                              log10Of(faster))) {
      countRejection(optimalBeltTypeCount);
      return;
    }
  }

  belt.validate(drive, *run.search);
  const std::vector<double>& driverGrooves = run.groovesOf(r);
  const std::vector<double>& drivenGrooves = run.groovesOf(n);

  if (isMultipleSolution(drive)) {
    // No stock length within the travel's reach, or none whose belt set the pulleys carry:
    // counted unless the search already counted why its candidates fell.
    const int countedBefore = countedRejections();
    if (!chooseStockLength(run, driverGrooves, drivenGrooves)) {
      if (countedRejections() == countedBefore) countRejection(otherReasonsCount);
      return;
    }
  } else {
    const CentreDistanceAllowance& allowance =
        allowanceFor(run.type, run.data, task.bestLength, belt.length);
    belt.takeUpAllowance = parseLenient(allowance.minTakeUp);
    belt.slackOffAllowance = parseLenient(allowance.minSlackOff);
    task.centreDistanceAllowance = allowance;
    // Travel smaller than the allowances.
    if ((belt.upperLimit - belt.takeUpAllowance) + (belt.lowerLimit - belt.slackOffAllowance) < 0) {
      countRejection(otherReasonsCount);
      return;
    }
  }

  if (!travelEndsClear(run)) return;

  if (!rate(drive, belt, run.tables.rating)) {
    countRejection(otherReasonsCount);
    return;
  }
  // A pair whose passes give no row and count nothing fell for a count or width beyond the
  // largest listed, a shaft no listed bore takes, or a pulley wider than allowed.
  const std::size_t rowsBefore = results.size();
  const int countedBefore = countedRejections();
  runPasses(run, r, n, driverGrooves, drivenGrooves);
  if (results.size() == rowsBefore && countedRejections() == countedBefore) {
    countRejection(otherReasonsCount);
  }
}

}  // namespace quorvane

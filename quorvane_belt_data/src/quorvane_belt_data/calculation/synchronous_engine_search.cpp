// The candidate search of the synchronous engines: pulley pairs, length choice, clearance and
// the hand-over to the width passes.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/engine_run_start.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/stock_length_choice.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/catalogue_errors.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

using SectionRows::first;
using SyncEngineMath::kPi;

template <class Row>
const Row* rowAt(const std::vector<const Row*>& rows, int index) {
  if (index < 0 || index >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(index)];
}

// Width lists of recommended rows are read strictly: a malformed entry fails the run.
std::vector<double> strictWidths(const RecommendedPulleyDiameter* row) {
  std::vector<double> widths;
  if (row == nullptr) return widths;
  widths.reserve(row->beltWidth.size());
  for (const std::string& entry : row->beltWidth) widths.push_back(parseStrict(entry));
  return widths;
}

// Slack-off column selector; a line without flange data reads the plain column.
int flangeCaseOf(const PulleyXY& driver, const PulleyXY& driven, bool usesFlanges) {
  if (!usesFlanges) return -1;
  if (driver.flanged && driven.flanged) return 2;
  if (driver.flanged || driven.flanged) return 1;
  return 0;
}

double slackOff(const std::optional<CentreDistanceAllowance>& row, int flangeCase) {
  return MorvathData::getMSOA(row, flangeCase);
}

// The same for a row in hand, read where it is rather than through a copy in an optional.
double slackOff(const CentreDistanceAllowance& row, int flangeCase) {
  return MorvathData::getMSOA(row, flangeCase);
}

double minTakeUp(const CentreDistanceAllowance& row) {
  return parseLenient(row.minTakeUp);
}

// The row's cells as read at load (a row outside the catalogue's table is read now).
CatalogueIndex::AllowanceLimits limitsOf(const BaseBeltData& data,
                                         const CentreDistanceAllowance& row) {
  return data.index().limitsOf(row, data.centreDistanceAllowances);
}

// What a run reads from its section's rows, kept with the section's figures for the type's next
// run over the same catalogue.
struct SyncSectionTables {
  const std::type_info* engine = nullptr;  // the engine class that read them
  std::vector<const RecommendedPulleyDiameter*> rows;
  double pitch = 0;
  double outsideDifferential = 0;
  double maxSpeed = 0;
  double overallSpeed = 0;
  std::vector<SyncEngineMath::ChartVertex> chart;
  std::vector<double> stockLengths;
  // Allowance rows and limits of the stock lengths (by position), read at the first search;
  // slack-off limits by flange case -1..2. The row is the catalogue's own (it outlives the
  // tables, like `rows`), so the loop over the lengths reads small entries. A length of 0 takes
  // its allowance from the belt's current length, so it is looked up when it is tried.
  struct StockAllowance {
    const CentreDistanceAllowance* row = nullptr;
    double minTakeUp = 0;
    std::array<double, 4> slackOff{};
  };
  std::optional<std::vector<StockAllowance>> stockAllowances;
  // By row: pitch and flange diameters, the width lists as read at load (none for a list that
  // does not read), and a list read at the row's first candidate where the load's did not read.
  std::vector<double> pitchDiameters;
  std::vector<double> flangeDiameters;
  const std::vector<std::optional<std::vector<double>>>* loadedWidths = nullptr;
  std::vector<std::optional<std::vector<double>>> widths;
};

}  // namespace

struct SynchronousEngine::SearchRun {
  SearchRun(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
            const SyncBeltData& data, bool strict, bool multiple, Point templateOrigin,
            SyncSectionTables& tables)
      : type(type),
        drive(drive),
        task(task),
        data(data),
        strict(strict),
        multiple(multiple),
        templateOrigin(templateOrigin),
        rows(tables.rows),
        pitch(tables.pitch),
        outsideDifferential(tables.outsideDifferential),
        maxSpeed(tables.maxSpeed),
        overallSpeed(tables.overallSpeed),
        chart(tables.chart),
        stockLengths(tables.stockLengths),
        stockAllowances(tables.stockAllowances),
        pitchDiameters(tables.pitchDiameters),
        flangeDiameters(tables.flangeDiameters),
        loadedWidths(tables.loadedWidths),
        widths(tables.widths) {}

  const BeltDriveType& type;
  BeltDriveXY& drive;
  ResultTask& task;
  const SyncBeltData& data;
  bool strict;
  bool multiple;
  Point templateOrigin;
  // The section's tables (kept from run to run).
  const std::vector<const RecommendedPulleyDiameter*>& rows;
  const double& pitch;
  const double& outsideDifferential;
  const double& maxSpeed;
  const double& overallSpeed;
  const std::vector<SyncEngineMath::ChartVertex>& chart;
  const std::vector<double>& stockLengths;
  using StockAllowance = SyncSectionTables::StockAllowance;
  std::optional<std::vector<StockAllowance>>& stockAllowances;
  const std::vector<double>& pitchDiameters;
  const std::vector<double>& flangeDiameters;
  const std::vector<std::optional<std::vector<double>>>* loadedWidths;
  std::vector<std::optional<std::vector<double>>>& widths;
  SyncEngineMath::SpeedWindow window;
  SyncShapeSettings shape;
  std::optional<AdjustableSearch> search{};  // positions tried over the stock lengths
  const std::vector<double>& widthsOf(const RecommendedPulleyDiameter* row, int index) {
    static const std::vector<double> kNone;
    if (row == nullptr) return kNone;
    const auto at = static_cast<std::size_t>(index);
    if (loadedWidths && at < loadedWidths->size() && (*loadedWidths)[at]) {
      return *(*loadedWidths)[at];
    }
    std::optional<std::vector<double>>& list = widths[at];
    if (!list) list = strictWidths(row);
    return *list;
  }
  // The widths the pair in hand shares, found at its first width search; every stock length of
  // the pair searches them again.
  std::optional<BeltDriveUtils::SharedDimensions> pairShared{};
  FilterResult sharedNearest(const std::vector<double>& driverWidths,
                             const std::vector<double>& drivenWidths, double target) {
    if (!pairShared) pairShared.emplace(driverWidths, drivenWidths);
    return pairShared->nearest(target);
  }
};

void SynchronousEngine::calculateResults(const BeltDriveType& type, BeltDriveXY& drive,
                                         ResultTask& task, const PulleyXY& drivenTemplate,
                                         bool strict) {
  RunContext own;
  calculateResults(type, drive, task, drivenTemplate, strict, own);
}

void SynchronousEngine::calculateResults(const BeltDriveType& type, BeltDriveXY& drive,
                                         ResultTask& task, const PulleyXY& drivenTemplate,
                                         bool strict, RunContext& context) {
  // The rating formulas read their section's figures once (see EngineRunStart).
  const EngineRunStart<SyncBeltData> start(run_, lineData(), context.shaftsOverride(), type,
                                           context, results);
  const SyncBeltData& data = start.data();
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);

  flangedAtStart = Tuple2<bool, bool>{driver.flanged, driven.flanged};
  requiredServiceFactor = driven.serviceFactor->y;
  const EngineSupport::ServiceFactorRestore restore(driven);

  setMinDiameter(drive);

  int driverFirst = 1, driverLast = 1, drivenFirst = 1, drivenLast = 1;
  if (driver.isStandard) {
    driverFirst = getMinStdDiameterIndex(data, type, drive, driver.minDiameter);
    driverLast = getMaxStdDiameterIndex(data, type, drive, driver.maxDiameter);
  }
  if (driven.isStandard) {
    drivenFirst = getMinStdDiameterIndex(data, type, drive, driven.minDiameter);
    drivenLast = getMaxStdDiameterIndex(data, type, drive, driven.maxDiameter);
  }

  const bool multiple = drive.solutionType != TSolutionType::stSpecific;
  if (!multiple && card().shape.existingRowMustMatch) {
    // The lookups answer row 0 also when no row carries the pulley's diameter.
    const auto rows = SectionRows::recommended(data, type.shortName);
    auto matches = [&](int index, double diameter) {
      const RecommendedPulleyDiameter* row = rowAt(rows, index);
      return row != nullptr && std::fabs(parseLenient(row->pitchDiameter) - diameter) < 1;
    };
    if (driver.isStandard &&
        !(matches(driverFirst, driver.minDiameter) && matches(driverLast, driver.maxDiameter))) {
      driverLast = driverFirst - 1;
    }
    if (driven.isStandard &&
        !(matches(drivenFirst, driven.minDiameter) && matches(drivenLast, driven.maxDiameter))) {
      drivenLast = drivenFirst - 1;
    }
  }
  if (multiple) driven.speed = drivenTemplate.speed;

  SyncSectionTables ownTables;
  SyncSectionTables* kept =
      SectionFigures::tables<SyncSectionTables>(data, type, [] { return SyncSectionTables{}; });
  SyncSectionTables& tables = kept ? *kept : ownTables;
  if (tables.engine != &typeid(*this)) {
    // Read by another engine class (a test's), or not read yet.
    SyncSectionTables read;
    read.rows = SectionRows::recommended(data, type.shortName);
    const CatalogueIndex::Section* indexed = data.index().section(type.shortName);
    // The rows are the index's: without a section there are none.
    if (indexed) {
      read.pitchDiameters = indexed->recommendedPitchDiameters;
      read.flangeDiameters = indexed->recommendedFlangeDiameters;
      read.loadedWidths = &indexed->recommendedWidths;
      read.stockLengths = indexed->stockPitchLengths;
    }
    read.widths.resize(read.rows.size());
    const std::string& section = type.shortName;
    if (const auto* row = first(data.basicSectionData, section)) {
      read.pitch = parseLenient(row->pitch);
    }
    // Without the pitch no pulley has a tooth count: an error of the catalogue, not of the
    // drive.
    if (!(read.pitch > 0)) {
      throw CatalogueDataError(std::string(card().displayName) + " catalogue, section " + section +
                               ": no usable \"Pitch [mm]\" in BASICSECTIONDATA");
    }
    read.outsideDifferential = data.index().outsideDifferential(section);
    if (const auto* row = first(data.maximumBeltSpeed, section)) {
      read.maxSpeed = parseLenient(row->maximumBeltSpeed);
    }
    if (const auto* row = first(data.overallBeltSpeed, section)) {
      read.overallSpeed = parseLenient(row->overallBeltSpeed);
    }
    for (const auto* row : SectionRows::of(data.sectionSelectionGraphs, section)) {
      read.chart.push_back(
          {parseLenient(row->logDesignPower), parseLenient(row->logFasterShaftSpeed)});
    }
    // Complete or not at all: a read that fails keeps nothing.
    read.engine = &typeid(*this);
    tables = std::move(read);
  }
  SearchRun run(type, drive, task, data, strict, multiple, *drivenTemplate.origin, tables);
  run.shape = card().shape;
  run.search.emplace(type, data, context.accelerated());
  run.window = SyncEngineMath::SpeedWindow::of(driven.speed, driven.minSpeed, driven.maxSpeed);

  // Most pairs miss the speed window: they are only counted. What placing such a pair writes,
  // the next pair placed writes over, so the last of them is placed only before a pair judged in
  // full and at the end of its driver row (the next row starts its flanges over).
  std::optional<std::pair<int, int>> unplaced;
  auto placeUnplaced = [&] {
    if (!unplaced) return;
    placeCandidate(run, unplaced->first, unplaced->second);
    unplaced.reset();
  };
  for (int r = driverFirst; r <= driverLast; ++r) {
    if (multiple && run.shape.usesFlanges) {
      driver.flanged = true;
      driven.flanged = true;
    }
    int n = drivenFirst;
    while (n <= drivenLast) {
      const int firstMissing = n;
      n = skipPairsMissingWindow(run, r, n, drivenLast);
      if (n > firstMissing) unplaced.emplace(r, n - 1);
      if (n > drivenLast) break;
      placeUnplaced();
      evaluateCandidate(run, r, n);
      ++n;
    }
    placeUnplaced();
  }
}

int SynchronousEngine::skipPairsMissingWindow(SearchRun& run, int r, int n, int last) {
  PulleyXY& driver = run.drive.pulleys[0];
  PulleyXY& driven = run.drive.pulleys[1];
  if (!driver.isStandard || !driven.isStandard || rowAt(run.rows, r) == nullptr) return n;
  const auto at = [](int index) { return static_cast<std::size_t>(index); };
  // Held over the pairs skipped: only judging a pair can change them.
  const double driverDiameter = run.pitchDiameters[at(r)];
  const double driverSpeed = driver.speed;
  const SyncEngineMath::SpeedWindow window = run.window;
  const bool flags = run.multiple && run.shape.usesFlanges;
  const bool driverUnflanged = driverDiameter > run.flangeDiameters[at(r)];
  // Past the section's rows there is no pair (rowAt gives none).
  if (n < 0) return n;
  const int end = std::min(last, static_cast<int>(run.rows.size()) - 1);
  const int firstSkipped = n;
  bool drivenUnflanged = false;
  for (; n <= end; ++n) {
    // The ratio and speed exactly as placing the pair gives them.
    const double ratio = run.pitchDiameters[at(n)] / driverDiameter;
    if (window.contains(driverSpeed / ratio)) break;
    drivenUnflanged = drivenUnflanged || run.pitchDiameters[at(n)] > run.flangeDiameters[at(n)];
  }
  if (n == firstSkipped) return n;
  // What placing the skipped pairs would have kept for the pairs after them, and their counts.
  if (flags) {
    if (driverUnflanged) driver.flanged = false;
    if (drivenUnflanged) driven.flanged = false;
  }
  countRejections(otherReasonsCount, n - firstSkipped);
  return n;
}

bool SynchronousEngine::placeCandidate(SearchRun& run, int r, int n) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  PulleyXY& driver = drive.pulleys[0];
  PulleyXY& driven = drive.pulleys[1];
  const RecommendedPulleyDiameter* driverRow = rowAt(run.rows, r);
  const RecommendedPulleyDiameter* drivenRow = rowAt(run.rows, n);
  run.pairShared.reset();

  driven.serviceFactor->y = requiredServiceFactor;

  // A standard pulley takes its row's diameter; any other is moved to whole teeth.
  for (auto [pulley, row, index] :
       {std::tuple{&driver, driverRow, r}, std::tuple{&driven, drivenRow, n}}) {
    if (pulley->isStandard) {
      if (row == nullptr) return false;
      pulley->diameter = run.pitchDiameters[static_cast<std::size_t>(index)];
      if (run.shape.flangeFromRow) {
        pulley->flangeDiameter = run.flangeDiameters[static_cast<std::size_t>(index)];
      }
    } else {
      const auto whole = SyncEngineMath::diameterAtWholeTeeth(pulley->diameter, run.pitch);
      if (!whole) {
        countRejection(otherReasonsCount);
        return false;
      }
      pulley->diameter = *whole;
      if (run.shape.flangeFromRow) pulley->flangeDiameter = std::nan("");
    }
  }

  task.centerDistance = distance(*driver.origin, *driven.origin);

  if (run.multiple && run.shape.usesFlanges) {
    if (driverRow != nullptr && run.pitchDiameters[static_cast<std::size_t>(r)] >
                                    run.flangeDiameters[static_cast<std::size_t>(r)]) {
      driver.flanged = false;
    }
    if (drivenRow != nullptr && run.pitchDiameters[static_cast<std::size_t>(n)] >
                                    run.flangeDiameters[static_cast<std::size_t>(n)]) {
      driven.flanged = false;
    }
  }

  auto outside = [&](const PulleyXY& pulley, const RecommendedPulleyDiameter* row, int index) {
    if (pulley.isStandard && pulley.flanged && row != nullptr) {
      return run.flangeDiameters[static_cast<std::size_t>(index)];
    }
    return pulley.diameter + run.outsideDifferential;
  };
  task.outsideDiameterSum = run.shape.usesFlanges
                                ? outside(driver, driverRow, r) + outside(driven, drivenRow, n)
                                : driver.diameter + driven.diameter + 2 * run.outsideDifferential;

  driven.speedRatio = driven.diameter / driver.diameter;
  driven.speed = driver.speed / driven.speedRatio;
  return true;
}

void SynchronousEngine::evaluateCandidate(SearchRun& run, int r, int n) {
  const RecommendedPulleyDiameter* driverRow = rowAt(run.rows, r);
  const RecommendedPulleyDiameter* drivenRow = rowAt(run.rows, n);
  if (!placeCandidate(run, r, n)) return;
  if (!keepsSpeedAndCentre(run) || !takesDesignPower(run)) return;
  BeltDriveXY& drive = run.drive;
  drive.belt.validate(drive, *run.search);
  const int flangeCase = flangeCaseOf(drive.pulleys[0], drive.pulleys[1], run.shape.usesFlanges);
  const std::vector<double>& driverWidths = run.widthsOf(driverRow, r);
  const std::vector<double>& drivenWidths = run.widthsOf(drivenRow, n);
  if (!reachesLength(run, flangeCase, driverWidths, drivenWidths) ||
      !clearsTravelEnds(run, flangeCase) || !ratesWithTeethInMesh(run)) {
    return;
  }
  offerRows(run, r, n, driverWidths, drivenWidths);
}

bool SynchronousEngine::keepsSpeedAndCentre(SearchRun& run) {
  const PulleyXY& driver = run.drive.pulleys[0];
  const PulleyXY& driven = run.drive.pulleys[1];
  Belt& belt = run.drive.belt;
  // The speed window first: only pairs that make the speed are judged on centre distance, so
  // an empty result is explained by its real cause.
  if (!run.window.contains(driven.speed)) {
    countRejection(otherReasonsCount);
    return false;
  }
  if (run.task.centerDistance < 0.55 * run.task.outsideDiameterSum) {
    countRejection(otherReasonsCount);
    if (!run.multiple) {
      noteExistingDriveRejection(belt.isCollision ? kOverlapRejection : kEnteredCentreRejection);
    }
    return false;
  }

  belt.speed = SyncEngineMath::beltSpeed(driver.speed, driver.diameter);
  if (run.strict && belt.speed > run.maxSpeed) {
    countRejection(maxBeltSpeedCount);
    return false;
  }
  if (belt.speed > run.overallSpeed) {
    countRejection(otherReasonsCount);
    if (!run.multiple) noteExistingDriveRejection(kOverallSpeedRejection);
    return false;
  }
  return true;
}

bool SynchronousEngine::takesDesignPower(SearchRun& run) {
  const PulleyXY& driver = run.drive.pulleys[0];
  PulleyXY& driven = run.drive.pulleys[1];
  Belt& belt = run.drive.belt;
  driven.serviceFactor->y +=
      SyncEngineMath::speedUpIncrement(driven.speedRatio, card().speedUpMidStep);
  belt.designPower = driven.serviceFactor->y * driven.power;
  run.task.power = driven.power;
  if (belt.designPower < driver.power) {
    belt.designPower = driver.power;
    driven.serviceFactor = std::make_shared<Point>(Point{1, 1});
    run.task.power = driver.power;
  }

  if (run.strict && run.shape.selectionChart) {
    const double x = std::log10(belt.designPower);
    const double y = std::log10(SyncEngineMath::maxOrNaN(driven.speed, driver.speed));
    if (!SyncEngineMath::insideSelectionChart(run.chart, x, y)) {
      countRejection(optimalBeltTypeCount);
      return false;
    }
  }
  return true;
}

bool SynchronousEngine::reachesLength(SearchRun& run, int flangeCase,
                                      const std::vector<double>& driverWidths,
                                      const std::vector<double>& drivenWidths) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  Belt& belt = drive.belt;
  if (run.multiple) {
    // No stock length fits the travel (or leaves room for the allowances).
    if (!chooseNewDesignLength(run, flangeCase, driverWidths, drivenWidths)) {
      countRejection(otherReasonsCount);
      return false;
    }
    return true;
  }
  const CentreDistanceAllowance& row = getCDALim(run.type, run.data, task.bestLength, belt.length);
  const CatalogueIndex::AllowanceLimits limits = limitsOf(run.data, row);
  belt.takeUpAllowance = limits.minTakeUp;
  belt.slackOffAllowance = MorvathData::getMSOA(limits, flangeCase);
  task.centreDistanceAllowance = row;
  const double takeUp = belt.upperLimit - belt.takeUpAllowance;
  const double installation = belt.lowerLimit - belt.slackOffAllowance;
  // Travel smaller than the allowances, or the length out of the travel's reach.
  if (takeUp + installation < 0) {
    countRejection(otherReasonsCount);
    return false;
  }
  const double length = run.pitch * roundHalfAway(belt.length / run.pitch);
  task.bestLength = length;
  if (!belt.moveAdjustable(drive, *run.search, run.templateOrigin, takeUp, installation, length)) {
    countRejection(otherReasonsCount);
    return false;
  }
  task.centerDistance = distance(*drive.pulleys[0].origin, *drive.pulleys[1].origin);
  return true;
}

bool SynchronousEngine::clearsTravelEnds(SearchRun& run, int flangeCase) {
  // Installation and take-up clearance of the adjustable pulley. The pulley goes back to where
  // it was whether the test passes or not: the next candidate and an existing drive's drawing
  // start from it.
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  Belt& belt = drive.belt;
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  PulleyXY& adjustable = drive.pulleys.at(static_cast<std::size_t>(belt.adjustableIndex));
  const double angle = belt.adjustAngle * kPi / 180;
  const Point direction{std::cos(angle), std::sin(angle)};
  const Point base = *adjustable.origin;
  const double installationShift = -slackOff(task.centreDistanceAllowance, flangeCase);
  bool clear = true;
  bool moved = false;
  for (const double shift : {installationShift, belt.takeUpAllowance}) {
    const Point at{base.x + shift * direction.x, base.y + shift * direction.y};
    // Validation there would be undone by the one back at the base: then only measure.
    const bool measureOnly = run.search->leavesNoTrace(drive, at, base);
    if (!measureOnly) {
      // The pulley's point is written in place, so the search could not tell the drive left
      // its rest and came back validated elsewhere first.
      run.search->leaveRest();
      *adjustable.origin = at;
      belt.validate(drive, run.type, run.data);
      moved = true;
    }
    const bool ownFirst = measureOnly && belt.adjustableIndex == 0;
    const bool ownSecond = measureOnly && belt.adjustableIndex == 1;
    // Kept as measured: a passing candidate reports the take-up measure.
    task.centerDistance = distance(ownFirst ? at : *driver.origin, ownSecond ? at : *driven.origin);
    if (task.centerDistance < 0.55 * task.outsideDiameterSum) {
      clear = false;
      break;
    }
  }
  *adjustable.origin = base;
  // Never moved, the drive usually still holds what its search recorded as validated here.
  if (moved || !run.search->holdsValidated(drive, base)) belt.validate(drive, run.type, run.data);
  if (!clear) {
    countRejection(otherReasonsCount);
    if (!run.multiple) noteExistingDriveRejection(kSlackOffTakeUpRejection);
    return false;
  }
  return true;
}

bool SynchronousEngine::ratesWithTeethInMesh(SearchRun& run) {
  BeltDriveXY& drive = run.drive;
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  if (!theoreticalCalculation(drive, drive.belt, run.data, run.type)) {
    countRejection(otherReasonsCount);
    return false;
  }
  const auto teeth = SyncEngineMath::toothCount(
      SyncEngineMath::minOrNaN(driver.diameter, driven.diameter), run.pitch);
  const auto inMesh =
      teeth ? SyncEngineMath::teethInMesh(
                  *teeth, SyncEngineMath::minOrNaN(driver.arc->angle, driven.arc->angle))
            : std::nullopt;
  if (!inMesh) {
    countRejection(otherReasonsCount);
    return false;
  }
  run.task.teethInMesh = *inMesh;
  return true;
}

void SynchronousEngine::offerRows(SearchRun& run, int r, int n,
                                  const std::vector<double>& driverWidths,
                                  const std::vector<double>& drivenWidths) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  Belt& belt = drive.belt;
  if (belt.beltType == TBeltType::btOptimal) {
    // The row saves the required width: the band test and every figure use its rating.
    belt.width = belt.theoreticalWidth;
  }
  powerRatingCalculation(drive, run.type);
  const double margin = SyncEngineMath::serviceFactorMargin(belt.ratedPower, task.power,
                                                            drive.pulleys[1].serviceFactor->y);

  // A pair whose passes give no row and count nothing fell for widths the two pulleys do not
  // share or none beyond the required one, a shaft no listed bore takes, a pulley wider than
  // allowed or an entry the line does not offer: counted, so an empty result names a reason.
  const std::size_t rowsBefore = results.size();
  const int countedBefore = countedRejections();
  switch (belt.beltType) {
    case TBeltType::btOptimal:
      if (run.strict && !SyncEngineMath::marginInBand(margin)) {
        countRejection(serviceFactorCount);
        return;
      }
      _setDefaultDriveValues(drive.pulleys[0], drive);
      _setDefaultDriveValues(drive.pulleys[1], drive);
      saveResult(task, drive, run.type);
      break;
    case TBeltType::btManual:
      microOptimization02(task, drive, run.data, r, n, margin, run.type, run.strict);
      break;
    case TBeltType::btStandard:
      widthFanOut(run, r, n, driverWidths, drivenWidths);
      break;
  }
  if (results.size() == rowsBefore && countedRejections() == countedBefore) {
    countRejection(otherReasonsCount);
  }
}

bool SynchronousEngine::chooseNewDesignLength(SearchRun& run, int flangeCase,
                                              const std::vector<double>& driverWidths,
                                              const std::vector<double>& drivenWidths) {
  run.task.bestWidth = 1e10;
  if (!run.stockAllowances) readStockAllowances(run);

  // The synchronous lines' part of the choice: the section's stock lengths with the slack-off of
  // the pair's flanges, a fit is a positive rating, and the passes choose widths.
  struct Line {
    SynchronousEngine& engine;
    SearchRun& run;
    int flangeCase;
    const std::vector<double>& driverWidths;
    const std::vector<double>& drivenWidths;

    std::size_t lengthCount() const { return run.stockLengths.size(); }
    StockLength lengthAt(std::size_t i) const {
      const Belt& belt = run.drive.belt;
      const double length = run.stockLengths[i];
      if (length != 0) {
        const SearchRun::StockAllowance& stock = (*run.stockAllowances)[i];
        return StockLength{.length = length,
                           .takeUpRoom = belt.upperLimit - stock.minTakeUp,
                           .installRoom = belt.lowerLimit -
                                          stock.slackOff[static_cast<std::size_t>(flangeCase + 1)],
                           .allowance = stock.row,
                           .risingTo = i};
      }
      // A row without a length takes its allowance from the belt's current length.
      const CentreDistanceAllowance& row = engine.getCDALim(run.type, run.data, 0, belt.length);
      return StockLength{.length = 0,
                         .takeUpRoom = belt.upperLimit - minTakeUp(row),
                         .installRoom = belt.lowerLimit - slackOff(row, flangeCase),
                         .allowance = &row,
                         .risingTo = i};
    }
    Point requestedCentre() const { return run.templateOrigin; }
    bool fits() {
      return engine.theoreticalCalculation(run.drive, run.drive.belt, run.data, run.type);
    }
    void offer(std::size_t i, const StockLength& stock) {
      engine.offerWidths(run, i, stock.length, driverWidths, drivenWidths);
    }
    ChosenAllowance allowanceOf(double length) const {
      const CentreDistanceAllowance& row =
          engine.getCDALim(run.type, run.data, length, run.drive.belt.length);
      const CatalogueIndex::AllowanceLimits limits = limitsOf(run.data, row);
      return ChosenAllowance{.row = &row,
                             .minTakeUp = limits.minTakeUp,
                             .minSlackOff = MorvathData::getMSOA(limits, flangeCase)};
    }
  };
  Line line{*this, run, flangeCase, driverWidths, drivenWidths};
  return chooseStockLength(run.drive, *run.search, run.task, line);
}

void SynchronousEngine::readStockAllowances(SearchRun& run) const {
  std::vector<SearchRun::StockAllowance> allowances;
  allowances.reserve(run.stockLengths.size());
  for (const double length : run.stockLengths) {
    SearchRun::StockAllowance& allowance = allowances.emplace_back();
    if (length == 0) continue;
    const CentreDistanceAllowance& row = getCDALim(run.type, run.data, length, 0);
    allowance.row = &row;
    // The row's cells as read at load (a row outside the table is read now).
    const CatalogueIndex::AllowanceLimits limits = limitsOf(run.data, row);
    allowance.minTakeUp = limits.minTakeUp;
    for (int flanges = -1; flanges <= 2; ++flanges) {
      allowance.slackOff[static_cast<std::size_t>(flanges + 1)] =
          MorvathData::getMSOA(limits, flanges);
    }
  }
  // Kept only once complete.
  run.stockAllowances = std::move(allowances);
}

void SynchronousEngine::offerWidths(SearchRun& run, std::size_t stockIndex, double length,
                                    const std::vector<double>& driverWidths,
                                    const std::vector<double>& drivenWidths) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  const Belt& belt = drive.belt;
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  // The minimum slack-off of the length in hand, for the strict runs' centre-distance check. A
  // stock length's row was read once for the run, in every column.
  double lengthSlackOff = 0;
  if (run.strict) {
    lengthSlackOff = length == 0
                         ? card().centreDistanceSlackOff(task.allowance())
                         : (*run.stockAllowances)[stockIndex]
                               .slackOff[static_cast<std::size_t>(card().slackOffFlangeCase() + 1)];
  }
  auto tryWidth = [&](const std::vector<double>& driverList, const std::vector<double>& drivenList,
                      int driverIndex, int drivenIndex) {
    initialMicroOptimization(driverList, drivenList, driverIndex, drivenIndex, task, drive,
                             run.templateOrigin, run.type, run.strict, lengthSlackOff);
  };

  if (belt.beltType == TBeltType::btManual) {
    // The user's width is judged as it is at every stock length.
    tryWidth(driverWidths, drivenWidths, -1, -1);
  } else if (driver.isStandard && driven.isStandard) {
    const FilterResult f = run.sharedNearest(driverWidths, drivenWidths, belt.theoreticalWidth);
    for (int k = 0; k < f.rhn; ++k) {
      for (int l = 0; l < f.nhn; ++l) tryWidth(driverWidths, drivenWidths, f.rh - k, f.nh - l);
    }
  } else if (driver.isStandard) {
    const FilterResult1 g =
        BeltDriveUtils::filterNearestDimensionIndices(driverWidths, belt.theoreticalWidth);
    for (int k = 0; k < g.highCount; ++k) tryWidth(driverWidths, drivenWidths, g.highIndex - k, -1);
  } else if (driven.isStandard) {
    const FilterResult1 g =
        BeltDriveUtils::filterNearestDimensionIndices(drivenWidths, belt.theoreticalWidth);
    for (int k = 0; k < g.highCount; ++k) tryWidth(driverWidths, drivenWidths, -1, g.highIndex - k);
  } else {
    const std::vector<double> widths = standardWidths(run.data, run.type);
    const FilterResult f =
        BeltDriveUtils::filterBeltDimensions(widths, widths, belt.theoreticalWidth);
    tryWidth(widths, widths, f.rh, f.nh);
  }
}

void SynchronousEngine::widthFanOut(SearchRun& run, int r, int n,
                                    const std::vector<double>& driverWidths,
                                    const std::vector<double>& drivenWidths) {
  BeltDriveXY& drive = run.drive;
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  const double target = drive.belt.theoreticalWidth;
  auto call = [&](const std::vector<double>& driverList, const std::vector<double>& drivenList,
                  int rl, int rh, int nl, int nh) {
    microOptimization(driverList, drivenList, rl, rh, nl, nh, run.task, drive, run.data, r, n,
                      run.type, run.strict);
  };

  if (driver.isStandard && driven.isStandard) {
    const FilterResult f = run.sharedNearest(driverWidths, drivenWidths, target);
    for (int j = 0; j < f.rln; ++j) {
      for (int k = 0; k < f.nln; ++k) call(driverWidths, drivenWidths, f.rl - j, -1, f.nl - k, -1);
    }
    for (int j = 0; j < f.rhn; ++j) {
      for (int k = 0; k < f.nhn; ++k) call(driverWidths, drivenWidths, -1, f.rh - j, -1, f.nh - k);
    }
  } else if (driver.isStandard) {
    const FilterResult1 g = BeltDriveUtils::filterNearestDimensionIndices(driverWidths, target);
    for (int j = 0; j < g.lowCount; ++j)
      call(driverWidths, drivenWidths, g.lowIndex - j, -1, -1, -1);
    for (int j = 0; j < g.highCount; ++j) {
      call(driverWidths, drivenWidths, -1, g.highIndex - j, -1, -1);
    }
  } else if (driven.isStandard) {
    const FilterResult1 g = BeltDriveUtils::filterNearestDimensionIndices(drivenWidths, target);
    for (int j = 0; j < g.lowCount; ++j)
      call(driverWidths, drivenWidths, -1, -1, g.lowIndex - j, -1);
    for (int j = 0; j < g.highCount; ++j) {
      call(driverWidths, drivenWidths, -1, -1, -1, g.highIndex - j);
    }
  } else {
    const std::vector<double> widths = standardWidths(run.data, run.type);
    const FilterResult f = BeltDriveUtils::filterBeltDimensions(widths, widths, target);
    call(widths, widths, f.rl, f.rh, f.nl, f.nh);
  }
}

}  // namespace quorvane

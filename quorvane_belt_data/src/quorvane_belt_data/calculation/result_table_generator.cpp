#include "quorvane_belt_data/calculation/result_table_generator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "quorvane_belt_data/calculation/calculation_pool.h"
#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/drive_editing.h"
#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/ostrel.h"
#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/util/diagnostics.h"

namespace quorvane {

namespace {

// Runs one engine singleton and appends its rows; the engine's list is reused by its next run,
// so the rows are copied out at once.
using EngineRun = void (*)(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                           const PulleyXY& drivenTemplate, bool strict, RunContext& context,
                           std::vector<SolutionData>& rows);

template <typename Engine, Engine& (*instance)()>
void runEngine(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
               const PulleyXY& drivenTemplate, bool strict, RunContext& context,
               std::vector<SolutionData>& rows) {
  Engine& engine = instance();
  engine.calculateResults(type, drive, task, drivenTemplate, strict, context);
  rows.insert(rows.end(), engine.results.begin(), engine.results.end());
}

// Appends the rows of an engine that is about to go; into an empty list the whole list is handed
// over, which saves a copy of each row into new memory.
void takeRows(std::vector<SolutionData>& from, std::vector<SolutionData>& rows) {
  if (rows.empty()) {
    rows.swap(from);
    return;
  }
  rows.insert(rows.end(), std::make_move_iterator(from.begin()),
              std::make_move_iterator(from.end()));
}

// The same on an engine of its own: the engines keep nothing between runs but their rows (the
// run's catalogues come from the loaded ones or the run context), so one line's types can run on
// several threads at once.
template <typename Engine>
void runOwnEngine(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                  const PulleyXY& drivenTemplate, bool strict, RunContext& context,
                  std::vector<SolutionData>& rows) {
  Engine engine;
  engine.calculateResults(type, drive, task, drivenTemplate, strict, context);
  takeRows(engine.results, rows);
}

// The engine on which each type of a line runs on its own.
EngineRun ownEngineFor(EngineRun shared) {
  static const std::pair<EngineRun, EngineRun> kOwn[] = {
      {&runEngine<Dravik, &Dravik::_instance>, &runOwnEngine<Dravik>},
      {&runEngine<Ostrel, &Ostrel::_instance>, &runOwnEngine<Ostrel>},
      {&runEngine<Quessar, &Quessar::instance>, &runOwnEngine<Quessar>},
      {&runEngine<Lumeth, &Lumeth::instance>, &runOwnEngine<Lumeth>},
      {&runEngine<Brenzo, &Brenzo::instance>, &runOwnEngine<Brenzo>},
      {&runEngine<Talvyn, &Talvyn::instance>, &runOwnEngine<Talvyn>},
      {&runEngine<Morvath, &Morvath::instance>, &runOwnEngine<Morvath>},
      {&runEngine<Zentor, &Zentor::instance>, &runOwnEngine<Zentor>},
  };
  for (const auto& [line, own] : kOwn) {
    if (line == shared) return own;
  }
  return nullptr;
}

// The engine of each product line.
EngineRun engineFor(const BeltDriveType& type) {
  switch (ProductLines::of(type)) {
    case ProductLine::dravik:
      return &runEngine<Dravik, &Dravik::_instance>;
    case ProductLine::ostrel:
      return &runEngine<Ostrel, &Ostrel::_instance>;
    case ProductLine::quessar:
      return &runEngine<Quessar, &Quessar::instance>;
    case ProductLine::lumeth:
      return &runEngine<Lumeth, &Lumeth::instance>;
    case ProductLine::brenzo:
      return &runEngine<Brenzo, &Brenzo::instance>;
    case ProductLine::talvyn:
      return &runEngine<Talvyn, &Talvyn::instance>;
    case ProductLine::morvath:
      return &runEngine<Morvath, &Morvath::instance>;
    case ProductLine::zentor:
      return &runEngine<Zentor, &Zentor::instance>;
    case ProductLine::none:
      break;
  }
  return nullptr;
}

ResultTask newTask(BeltDriveXY& drive) {
  ResultTask task;
  task.driver = &drive.pulleys.at(0);
  task.driven = &drive.pulleys.at(1);
  return task;
}

// The pulley with its own copies of the shared records.
PulleyXY detached(const PulleyXY& pulley) {
  PulleyXY copy = pulley;
  copy.origin = std::make_shared<Point>(*pulley.origin);
  copy.serviceFactor = std::make_shared<Point>(*pulley.serviceFactor);
  copy.span = std::make_shared<SpanXY>(*pulley.span);
  copy.arc = std::make_shared<ArcXY>(*pulley.arc);
  copy.tensioner = std::make_shared<TensionerXY>(*pulley.tensioner);
  return copy;
}

// Puts the values of `pristine` back into `pulley`, keeping the pulley's record objects: the
// session's pulleys and the driven template share them.
void restorePristine(PulleyXY& pulley, const PulleyXY& pristine) {
  const std::shared_ptr<Point> origin = pulley.origin;
  const std::shared_ptr<Point> serviceFactor = pulley.serviceFactor;
  const std::shared_ptr<SpanXY> span = pulley.span;
  const std::shared_ptr<ArcXY> arc = pulley.arc;
  const std::shared_ptr<TensionerXY> tensioner = pulley.tensioner;
  pulley = pristine;
  *origin = *pristine.origin;
  *serviceFactor = *pristine.serviceFactor;
  *span = *pristine.span;
  *arc = *pristine.arc;
  *tensioner = *pristine.tensioner;
  pulley.origin = origin;
  pulley.serviceFactor = serviceFactor;
  pulley.span = span;
  pulley.arc = arc;
  pulley.tensioner = tensioner;
}

// The drive as it was before the first type ran, with records of its own.
BeltDriveXY pristineCopy(const BeltDriveXY& drive) {
  BeltDriveXY copy = drive;
  for (PulleyXY& pulley : copy.pulleys) pulley = detached(pulley);
  return copy;
}

// Every type starts from the pristine drive and a new scratch task.
void restorePristine(BeltDriveXY& drive, const BeltDriveXY& pristine) {
  std::vector<PulleyXY> pulleys = std::move(drive.pulleys);
  drive = pristine;
  if (pulleys.size() != pristine.pulleys.size()) {
    for (PulleyXY& pulley : drive.pulleys) pulley = detached(pulley);
    return;
  }
  for (std::size_t i = 0; i < pulleys.size(); ++i) restorePristine(pulleys[i], pristine.pulleys[i]);
  drive.pulleys = std::move(pulleys);
}

// What a type's run costs, in hundredths of a millisecond for the reference drive of the
// examples on one core (measured with the section tables kept from an earlier run). Only the order
// of the runs on the pool depends on it: a long run taken last would leave the other threads idle
// while it finishes.
int estimatedCost(const BeltDriveType& type) {
  struct Weight {
    const BeltDriveType* type;
    int cost;
  };
  static const Weight kWeights[] = {
      {&BeltDriveType::stNaZentorH, 93},     {&BeltDriveType::stNaQuessar8M, 88},
      {&BeltDriveType::stNaTalvyn8M, 65},    {&BeltDriveType::stNaLumethC8M, 64},
      {&BeltDriveType::stNaBrenzo8XVP, 63},  {&BeltDriveType::stNaOstrelPK, 57},
      {&BeltDriveType::stNaOstrelPJ, 54},    {&BeltDriveType::stNaOstrelPL, 44},
      {&BeltDriveType::stNaZentorXH, 43},    {&BeltDriveType::stNaOlvendXPA, 41},
      {&BeltDriveType::stNaQuessar14M, 40},  {&BeltDriveType::stNaOlvendXPZ, 39},
      {&BeltDriveType::stNaLumethC14M, 38},  {&BeltDriveType::stNaWedge3VX, 38},
      {&BeltDriveType::stNaTalvyn14M, 38},   {&BeltDriveType::stNaWedge3V, 38},
      {&BeltDriveType::stNaKaldren3VX, 37},  {&BeltDriveType::stNaBrenzo14XVP, 37},
      {&BeltDriveType::stNaKaldren3V, 34},   {&BeltDriveType::stNaOlvendSPA, 33},
      {&BeltDriveType::stNaClassicalAX, 33}, {&BeltDriveType::stNaOlvendXPB, 31},
      {&BeltDriveType::stNaClassicalBX, 30}, {&BeltDriveType::stNaKaldrenBX, 30},
      {&BeltDriveType::stNaClassicalA, 29},  {&BeltDriveType::stNaOlvendSPB, 27},
      {&BeltDriveType::stNaClassicalB, 27},  {&BeltDriveType::stNaKaldrenB, 23},
      {&BeltDriveType::stNaZentorXXH, 21},   {&BeltDriveType::stNaWedge5VX, 20},
      {&BeltDriveType::stNaClassicalCX, 18}, {&BeltDriveType::stNaKaldren5V, 18},
      {&BeltDriveType::stNaKaldren5VX, 17},  {&BeltDriveType::stNaWedge5V, 17},
      {&BeltDriveType::stNaKaldrenCX, 17},   {&BeltDriveType::stNaOstrelPM, 17},
      {&BeltDriveType::stNaKaldren5VF, 16},  {&BeltDriveType::stNaTalvyn20M, 16},
      {&BeltDriveType::stNaClassicalC, 15},  {&BeltDriveType::stNaKaldrenC, 15},
      {&BeltDriveType::stNaZentorL, 3},      {&BeltDriveType::stNaZentorXL, 3},
      {&BeltDriveType::stNaTalvyn5M, 3},     {&BeltDriveType::stNaOlvendSPC, 2},
      {&BeltDriveType::stNaOlvendXPC, 1},    {&BeltDriveType::stNaWedge8V, 1},
      {&BeltDriveType::stNaKaldren8VF, 1},   {&BeltDriveType::stNaKaldren8V, 1},
      {&BeltDriveType::stNaClassicalD, 1},   {&BeltDriveType::stNaKaldrenD, 1},
  };
  for (const Weight& weight : kWeights) {
    if (*weight.type == type) return weight.cost;
  }
  return 30;  // a type not measured yet: a middling run
}

// The selected types of one product line, in list order, with their positions in the list.
struct LineRun {
  EngineRun run = nullptr;
  std::vector<std::size_t> positions;
};

// Runs a line's types one after another on `drive`, each from the pristine state and a new task;
// their rows go to their positions in `rowsByType`, their rejections to `counts`.
void runLine(const LineRun& line, const std::vector<BeltDriveType>& types, BeltDriveXY& drive,
             const BeltDriveXY& pristine, const PulleyXY& drivenTemplate, bool strict,
             RunContext& context, std::vector<std::vector<SolutionData>>& rowsByType,
             RejectionCounts& counts, std::size_t& current) {
  RejectionCountScope scope(counts);
  bool first = true;
  for (std::size_t position : line.positions) {
    current = position;
    const BeltDriveType& type = types[position];
    if (!first) restorePristine(drive, pristine);
    first = false;
    if (drive.solutionType == TSolutionType::stSpecific) updateTravelDistances(drive, type);
    ResultTask task = newTask(drive);
    line.run(type, drive, task, drivenTemplate, strict, context, rowsByType[position]);
  }
}

// Moves the rows of every type, in list order, into one list. Once the last run has ended, one
// thread lays the list out at its full size and each type's block is then moved into its place by
// whichever thread takes it; so the merge, and the freeing of the emptied lists, is shared by the
// threads instead of left to the caller alone.
class RowMerge {
 public:
  RowMerge(std::vector<std::vector<SolutionData>>& byType, std::vector<SolutionData>& merged)
      : byType_(byType), merged_(merged) {}

  // Called once, by the thread that ended the last run. A list that cannot be laid out is left
  // to `finish`, which then fails as the plain merge would.
  void prepare() {
    int state = kSkipped;
    try {
      offsets_.assign(byType_.size() + 1, 0);
      for (std::size_t i = 0; i < byType_.size(); ++i) {
        offsets_[i + 1] = offsets_[i] + byType_[i].size();
      }
      merged_.resize(offsets_.back());
      state = kLaidOut;
    } catch (...) {
      merged_.clear();
    }
    state_.store(state, std::memory_order_release);
    state_.notify_all();
  }

  // Waits until the list is laid out, then moves blocks until none is left.
  void help() {
    state_.wait(kWaiting, std::memory_order_acquire);
    if (state_.load(std::memory_order_acquire) != kLaidOut) return;
    for (std::size_t i = next_++; i < byType_.size(); i = next_++) {
      std::vector<SolutionData>& rows = byType_[i];
      std::move(rows.begin(), rows.end(),
                merged_.begin() + static_cast<std::ptrdiff_t>(offsets_[i]));
      std::vector<SolutionData>().swap(rows);
    }
  }

  // After every thread has returned: the rows not merged yet, one list after another.
  void finish() {
    if (state_.load(std::memory_order_acquire) == kLaidOut) return;
    std::size_t total = 0;
    for (const std::vector<SolutionData>& rows : byType_) total += rows.size();
    merged_.reserve(total);
    for (std::vector<SolutionData>& rows : byType_) {
      merged_.insert(merged_.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
    }
  }

 private:
  static constexpr int kWaiting = 0;
  static constexpr int kLaidOut = 1;
  static constexpr int kSkipped = 2;
  std::vector<std::vector<SolutionData>>& byType_;
  std::vector<SolutionData>& merged_;
  std::vector<std::size_t> offsets_;
  std::atomic<int> state_{kWaiting};
  std::atomic<std::size_t> next_{0};
};

// Every selected type through its line's engine. Each type starts from the same drive and a new
// task, so its rows depend only on the type and the inputs, whatever else is selected; the lines
// share nothing but read-only catalogues, so they run side by side on a few threads. The rows
// come out in list order, and the drive keeps the last type's changes, as if the types had run
// one after another. `counts` holds the run's rejections, also when it throws. With
// `ownEngines` every line runs on an engine of its own, so the run writes nothing the engine
// singletons hold. The threads and their pool are the run context's.
CalculationRun collect(const InputConfig& config, BeltDriveXY& drive,
                       const PulleyXY& drivenTemplate, bool strict, bool ownEngines,
                       RunContext& context, RejectionCounts& counts) {
  if (!config.beltDriveTypeList) {
    throw std::logic_error("No belt types selected: select belt types before calculating");
  }
  // A shaft text that is not a size is the user's error, for every line alike.
  ShaftCheck::requireReadable(drive.pulleys.at(0).shaftSize, "driver");
  ShaftCheck::requireReadable(drive.pulleys.at(1).shaftSize, "driven");
  const std::vector<BeltDriveType>& types = *config.beltDriveTypeList;
  std::vector<LineRun> lines;
  std::size_t lastLine = 0;
  for (std::size_t position = 0; position < types.size(); ++position) {
    const EngineRun run = engineFor(types[position]);
    if (!run) continue;
    auto line =
        std::find_if(lines.begin(), lines.end(), [run](const LineRun& l) { return l.run == run; });
    if (line == lines.end()) line = lines.insert(lines.end(), LineRun{run, {}});
    line->positions.push_back(position);
    lastLine = static_cast<std::size_t>(line - lines.begin());
  }

  // Each type of a line with several is a run of its own on an engine of its own, so the threads
  // share the work out evenly.
  std::vector<LineRun> split;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const EngineRun own = ownEngineFor(lines[i].run);
    if (own && ownEngines && lines[i].positions.size() == 1) lines[i].run = own;
    if (!own || lines[i].positions.size() < 2) {
      if (i == lastLine) lastLine = split.size();
      split.push_back(std::move(lines[i]));
      continue;
    }
    const std::size_t last = lines[i].positions.back();
    for (std::size_t position : lines[i].positions) {
      if (i == lastLine && position == last) lastLine = split.size();
      split.push_back(LineRun{own, {position}});
    }
  }
  lines = std::move(split);

  const BeltDriveXY pristine = pristineCopy(drive);
  std::vector<std::vector<SolutionData>> rowsByType(types.size());
  // Each run's counts on a cache line of their own: tens of thousands of additions from
  // several threads to counts side by side would make the threads fight over the shared lines.
  struct alignas(64) OwnLineCounts {
    RejectionCounts counts;
  };
  std::vector<OwnLineCounts> countsByLine(lines.size());
  std::vector<std::size_t> currentByLine(lines.size());
  // The line of the last type works on the session's drive; the others on copies of their own,
  // each with a driven template that shares its records as the session's does.
  auto runOne = [&](std::size_t index) {
    if (index == lastLine) {
      runLine(lines[index], types, drive, pristine, drivenTemplate, strict, context, rowsByType,
              countsByLine[index].counts, currentByLine[index]);
      return;
    }
    BeltDriveXY own = pristineCopy(pristine);
    const PulleyXY ownTemplate = own.pulleys.at(1).copyWith();
    runLine(lines[index], types, own, pristine, ownTemplate, strict, context, rowsByType,
            countsByLine[index].counts, currentByLine[index]);
  };

  // The costliest runs first, so the short ones fill the threads' gaps at the end; every worker,
  // this thread among them, takes the next run until none is left.
  std::vector<int> cost(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t position : lines[i].positions) cost[i] += estimatedCost(types[position]);
  }
  std::vector<std::size_t> order(lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
  std::vector<std::exception_ptr> failures(lines.size());
  CalculationRun result;
  RowMerge merge(rowsByType, result.rows);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < order.size(); i = next++) {
      try {
        runOne(order[i]);
      } catch (...) {
        failures[order[i]] = std::current_exception();
      }
      // The thread that ends the last run lays out the merged list (also after a failed run,
      // whose collection is then dropped: failures are rare, and one way out is simpler).
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == order.size()) merge.prepare();
    }
    // Every run has been taken; the threads left move the rows into place side by side.
    merge.help();
  };
  if (order.empty()) merge.prepare();
  const unsigned threads =
      std::max(1u, std::min<unsigned>(context.threads(), static_cast<unsigned>(lines.size())));
  const std::function<void()> work = worker;
  context.pool().run(threads - 1, work);

  for (const OwnLineCounts& line : countsByLine) counts += line.counts;
  result.counts = counts;
  // The serial run would have stopped at the first failing type in list order.
  std::size_t failed = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (failures[i] && (failed == lines.size() || currentByLine[i] < currentByLine[failed])) {
      failed = i;
    }
  }
  if (failed < lines.size()) std::rethrow_exception(failures[failed]);
  merge.finish();
  return result;
}

}  // namespace

ResultTableGenerator::ResultTableGenerator(InputConfig config, BeltDriveXY drive,
                                           RunContext& runContext)
    : inputConfig(std::move(config)), beltDrive(std::move(drive)), context(runContext) {}

CalculationRun ResultTableGenerator::collectRows(const PulleyXY& drivenTemplate, bool strict) {
  counts = RejectionCounts{};
  if (detached) {
    return collect(inputConfig, beltDrive, drivenTemplate, strict, true, context, counts);
  }
  resetRejectionCounters();
  try {
    CalculationRun run =
        collect(inputConfig, beltDrive, drivenTemplate, strict, false, context, counts);
    publishRejectionCounts(counts);
    return run;
  } catch (...) {
    publishRejectionCounts(counts);
    throw;
  }
}

CalculationRun ResultTableGenerator::runCalculation() {
  const PulleyXY drivenTemplate = beltDrive.pulleys.at(1).copyWith();
  CalculationRun run = collectRows(drivenTemplate, true);
  diagnostics::print("\nTotal Rows: " + std::to_string(run.rows.size()));
  return run;
}

std::vector<SolutionData> ResultTableGenerator::getCalculationResult() {
  return runCalculation().rows;
}

CalculationRun ResultTableGenerator::runExistingSolution(bool strict) {
  const PulleyXY drivenTemplate = beltDrive.pulleys.at(1).copyWith();
  std::vector<PulleyXY> pulleys{beltDrive.pulleys.at(0), beltDrive.pulleys.at(1)};
  beltDrive = beltDrive.copyWith(std::move(pulleys),
                                 BeltDriveXY::Changes{.belt = beltDrive.belt.copyWith(Belt::Changes{
                                                          .upperLimit = 65.0, .lowerLimit = 65.0}),
                                                      .section = Section{}});
  return collectRows(drivenTemplate, strict);
}

std::vector<SolutionData> ResultTableGenerator::calculateExistingSolutionResults(bool strict) {
  return runExistingSolution(strict).rows;
}

}  // namespace quorvane

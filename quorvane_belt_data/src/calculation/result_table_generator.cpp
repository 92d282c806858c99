#include "calculation/result_table_generator.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "calculation/brenzo.h"
#include "calculation/dravik.h"
#include "calculation/drive_editing.h"
#include "calculation/lumeth.h"
#include "calculation/morvath.h"
#include "calculation/ostrel.h"
#include "calculation/quessar.h"
#include "calculation/rejection_counters.h"
#include "calculation/result_task.h"
#include "calculation/shaft_check.h"
#include "calculation/solution_data.h"
#include "calculation/talvyn.h"
#include "calculation/zentor.h"
#include "models/belt_drive_type.h"
#include "models/product_line.h"
#include "util/diagnostics.h"

namespace quorvane {

namespace {

// Runs one engine singleton and appends its rows; the engine's list is reused by its next run,
// so the rows are copied out at once.
using EngineRun = void (*)(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                           const PulleyXY& drivenTemplate, bool strict,
                           std::vector<SolutionData>& rows);

template <typename Engine, Engine& (*instance)()>
void runEngine(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
               const PulleyXY& drivenTemplate, bool strict, std::vector<SolutionData>& rows) {
  Engine& engine = instance();
  engine.calculateResults(type, drive, task, drivenTemplate, strict);
  rows.insert(rows.end(), engine.results.begin(), engine.results.end());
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
void restore(PulleyXY& pulley, const PulleyXY& pristine) {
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
void restore(BeltDriveXY& drive, const BeltDriveXY& pristine) {
  std::vector<PulleyXY> pulleys = std::move(drive.pulleys);
  drive = pristine;
  if (pulleys.size() != pristine.pulleys.size()) {
    for (PulleyXY& pulley : drive.pulleys) pulley = detached(pulley);
    return;
  }
  for (std::size_t i = 0; i < pulleys.size(); ++i) restore(pulleys[i], pristine.pulleys[i]);
  drive.pulleys = std::move(pulleys);
}

// Every selected type in list order through its line's engine. Each type starts from the same
// drive and a new task, so its rows depend only on the type and the inputs, whatever else is
// selected. The drive keeps the last type's changes.
void collect(const InputConfig& config, BeltDriveXY& drive, const PulleyXY& drivenTemplate,
             bool strict, std::vector<SolutionData>& rows) {
  if (!config.beltDriveTypeList) {
    throw std::logic_error("No belt types selected: select belt types before calculating");
  }
  // A shaft text that is not a size is the user's error, for every line alike.
  ShaftCheck::requireReadable(drive.pulleys.at(0).shaftSize, "driver");
  ShaftCheck::requireReadable(drive.pulleys.at(1).shaftSize, "driven");
  const BeltDriveXY pristine = pristineCopy(drive);
  bool first = true;
  for (const BeltDriveType& type : *config.beltDriveTypeList) {
    const EngineRun run = engineFor(type);
    if (!run) continue;
    if (!first) restore(drive, pristine);
    first = false;
    if (drive.solutionType == TSolutionType::stSpecific) updateTravelDistances(drive, type);
    ResultTask task = newTask(drive);
    run(type, drive, task, drivenTemplate, strict, rows);
  }
}

}  // namespace

ResultTableGenerator::ResultTableGenerator(InputConfig config, BeltDriveXY drive)
    : inputConfig(std::move(config)), beltDrive(std::move(drive)) {}

std::vector<SolutionData> ResultTableGenerator::getCalculationResult() {
  const PulleyXY drivenTemplate = beltDrive.pulleys.at(1).copyWith();
  std::vector<SolutionData> rows;
  resetRejectionCounters();
  collect(inputConfig, beltDrive, drivenTemplate, true, rows);
  diagnostics::print("\nTotal Rows: " + std::to_string(rows.size()));
  return rows;
}

std::vector<SolutionData> ResultTableGenerator::calculateExistingSolutionResults(bool strict) {
  const PulleyXY drivenTemplate = beltDrive.pulleys.at(1).copyWith();
  std::vector<SolutionData> rows;
  std::vector<PulleyXY> pulleys{beltDrive.pulleys.at(0), beltDrive.pulleys.at(1)};
  beltDrive = beltDrive.copyWith(std::move(pulleys),
                                 BeltDriveXY::Changes{.belt = beltDrive.belt.copyWith(Belt::Changes{
                                                          .upperLimit = 65.0, .lowerLimit = 65.0}),
                                                      .section = Section{}});
  resetRejectionCounters();
  collect(inputConfig, beltDrive, drivenTemplate, strict, rows);
  return rows;
}

}  // namespace quorvane

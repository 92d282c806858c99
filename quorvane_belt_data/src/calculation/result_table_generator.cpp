#include "calculation/result_table_generator.h"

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

struct CodeRange {
  int from;
  int to;
};

struct EngineEntry {
  std::vector<CodeRange> codes;
  EngineRun run;
};

// The engine of each product line by code range, tested in this order; the first match runs.
const std::vector<EngineEntry>& engineTable() {
  static const std::vector<EngineEntry> table{
      {{{100, 132}, {148, 150}}, &runEngine<Dravik, &Dravik::_instance>},
      {{{151, 154}}, &runEngine<Ostrel, &Ostrel::_instance>},
      {{{144, 145}}, &runEngine<Quessar, &Quessar::instance>},
      {{{155, 156}}, &runEngine<Lumeth, &Lumeth::instance>},
      {{{146, 147}}, &runEngine<Brenzo, &Brenzo::instance>},
      {{{138, 141}}, &runEngine<Talvyn, &Talvyn::instance>},
      {{{142, 143}}, &runEngine<Morvath, &Morvath::instance>},
      {{{133, 137}}, &runEngine<Zentor, &Zentor::instance>},
  };
  return table;
}

EngineRun engineFor(const BeltDriveType& type) {
  for (const EngineEntry& entry : engineTable()) {
    for (const CodeRange& range : entry.codes) {
      if (BeltDriveTypeExtension::isInRange(type, range.from, range.to)) return entry.run;
    }
  }
  return nullptr;
}

ResultTask newTask(BeltDriveXY& drive) {
  ResultTask task;
  task.driver = &drive.pulleys.at(0);
  task.driven = &drive.pulleys.at(1);
  return task;
}

// Every selected type in list order through its line's engine.
void collect(const InputConfig& config, BeltDriveXY& drive, ResultTask& task,
             const PulleyXY& drivenTemplate, bool strict, std::vector<SolutionData>& rows) {
  if (!config.beltDriveTypeList) {
    throw std::logic_error("No belt types selected: select belt types before calculating");
  }
  // A shaft text that is not a size is the user's error, for every line alike.
  ShaftCheck::requireReadable(drive.pulleys.at(0).shaftSize, "driver");
  ShaftCheck::requireReadable(drive.pulleys.at(1).shaftSize, "driven");
  for (const BeltDriveType& type : *config.beltDriveTypeList) {
    if (drive.solutionType == TSolutionType::stSpecific) updateTravelDistances(drive, type);
    if (const EngineRun run = engineFor(type)) run(type, drive, task, drivenTemplate, strict, rows);
  }
}

}  // namespace

ResultTableGenerator::ResultTableGenerator(InputConfig config, BeltDriveXY drive)
    : inputConfig(std::move(config)), beltDrive(std::move(drive)) {}

std::vector<SolutionData> ResultTableGenerator::getCalculationResult() {
  const PulleyXY drivenTemplate = beltDrive.pulleys.at(1).copyWith();
  std::vector<SolutionData> rows;
  ResultTask task = newTask(beltDrive);
  resetRejectionCounters();
  collect(inputConfig, beltDrive, task, drivenTemplate, true, rows);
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
  // The task holds the pulleys of the drive the engines run on.
  ResultTask task = newTask(beltDrive);
  resetRejectionCounters();
  collect(inputConfig, beltDrive, task, drivenTemplate, strict, rows);
  return rows;
}

}  // namespace quorvane

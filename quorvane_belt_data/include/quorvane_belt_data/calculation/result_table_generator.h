#pragma once

#include <vector>

#include "quorvane_belt_data/calculation/input_config.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"

namespace quorvane {

// The rows of one calculation and its rejection counts, together.
struct CalculationRun {
  std::vector<SolutionData> rows;
  RejectionCounts counts;
};

class RunContext;

// Runs every selected belt type through the engine of its product line and collects the rows.
// One generator per calculation; the nine rejection counters are reset at the start of each
// collection. Throws std::logic_error when no selection has been made. The run takes its threads,
// pool, accelerator, kept figures and test catalogues from `context`, which the caller owns and
// keeps alive while the generator runs; rows and counts do not depend on the threads.
class ResultTableGenerator {
 public:
  ResultTableGenerator(InputConfig inputConfig, BeltDriveXY beltDrive, RunContext& context);

  InputConfig inputConfig;
  BeltDriveXY beltDrive;  // the drive the engines work on
  RunContext& context;
  // A run on a thread of its own: it leaves the process-wide counters alone (its caller
  // publishes `counts` where they are read) and runs every line on an engine of its own, so it
  // writes nothing process-wide. Rows and counts are the same either way.
  bool detached = false;
  // The last run's rejection counts, also after a run that threw.
  RejectionCounts counts;

  // New design: strict runs on the generator's drive. Prints the row count to the diagnostics sink.
  // Unless `detached`, the process-wide counters hold the run's counts afterwards (also after a
  // run that threw).
  CalculationRun runCalculation();
  std::vector<SolutionData> getCalculationResult();
  // Existing drive: the drive is first replaced by a copy with the same pulleys, no section
  // and travels of 65 mm, which each type then replaces by its line's allowances.
  CalculationRun runExistingSolution(bool strict);
  std::vector<SolutionData> calculateExistingSolutionResults(bool strict);

 private:
  CalculationRun collectRows(const PulleyXY& drivenTemplate, bool strict);
};

}  // namespace quorvane

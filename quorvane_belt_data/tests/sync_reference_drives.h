#pragma once

// Reference drives of the synchronous engines over the sample catalogues, shared by the tests
// and the benchmarks: the drive, the driven template and the task the way a calculation hands
// them to an engine.

#include <memory>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "support/drive_fixtures.h"

namespace quorvane::testing {

struct ReferenceDrive {
  std::string name;
  const BeltDriveType* type;
  double driverSpeed;  // rpm
  double power;        // kW
  double drivenSpeed;  // required, rpm
  double centre;       // designed centre distance, mm
  double maxDiameter;  // both pulleys, mm (0: no limit)
  TBeltType widthMode = TBeltType::btStandard;
  double manualWidth = 0;
  TSolutionType solution = TSolutionType::stMultipleGen;
  double existingDriver = 0;  // existing drive: pitch diameters
  double existingDriven = 0;
};

struct Calculation {
  BeltDriveXY drive;
  ResultTask task;
  std::unique_ptr<PulleyXY> drivenTemplate;
};

inline Calculation prepare(const ReferenceDrive& r) {
  auto pulley = [&](double x, double speed, double diameter) {
    return test_support::makePulley(
        {.diameter = diameter, .x = x, .serviceFactor = 1.5, .power = r.power, .speed = speed});
  };
  Calculation c;
  c.drive.solutionType = r.solution;
  c.drive.isElectricMotorStandard = false;
  c.drive.pulleys.push_back(pulley(0, r.driverSpeed, r.existingDriver));
  c.drive.pulleys.push_back(pulley(r.centre, r.drivenSpeed, r.existingDriven));
  for (PulleyXY& p : c.drive.pulleys) {
    p.maxDiameter = r.maxDiameter;
    p.flanged = true;
    if (r.solution == TSolutionType::stSpecific) {
      p.minDiameter = p.diameter;
      p.maxDiameter = p.diameter;
    }
  }
  c.drive.pulleys[0].serviceFactor->y = 1.0;
  c.drive.belt.beltType = r.widthMode;
  c.drive.belt.width = r.manualWidth;
  c.drive.belt.adjustableIndex = 1;
  c.drive.belt.upperLimit = 65;
  c.drive.belt.lowerLimit = 65;
  c.drivenTemplate = std::make_unique<PulleyXY>(c.drive.pulleys[1].copyWith());
  c.task.driver = &c.drive.pulleys[0];
  c.task.driven = &c.drive.pulleys[1];
  return c;
}

// Runs one reference drive through an engine the way the session does, with the caller's run
// context (one kept across runs keeps the section figures, as the application's does); returns
// its rows.
inline std::vector<SolutionData> run(SynchronousEngine& engine, const ReferenceDrive& r,
                                     bool strict, RunContext& context) {
  Calculation c = prepare(r);
  resetRejectionCounters();
  engine.calculateResults(*r.type, c.drive, c.task, *c.drivenTemplate, strict, context);
  return engine.results;
}

// The same with a context of its own.
inline std::vector<SolutionData> run(SynchronousEngine& engine, const ReferenceDrive& r,
                                     bool strict = true) {
  RunContext context;
  return run(engine, r, strict, context);
}

}  // namespace quorvane::testing

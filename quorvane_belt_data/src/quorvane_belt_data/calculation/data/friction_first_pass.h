#pragma once

// The length-choice step of the two friction belt lines: for one stock length and one candidate
// belt or rib count it keeps the best try of the current pulley pair in the task (fewest belts,
// then the centre distance nearest to the desired one).

#include <vector>

#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane::FrictionFirstPass {

enum class Line { dravik, ostrel };

void initialMicroOptimization(Line line, const std::vector<double>& driverGrooves,
                              const std::vector<double>& drivenGrooves, int driverPosition,
                              int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                              const Point& desiredOrigin, bool strict);

}  // namespace quorvane::FrictionFirstPass

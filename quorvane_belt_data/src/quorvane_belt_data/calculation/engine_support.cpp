#include "quorvane_belt_data/calculation/engine_support.h"

#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"

namespace quorvane::EngineSupport {

bool isMultipleSolution(const BeltDriveXY& drive) {
  return drive.solutionType == TSolutionType::stMultipleGen ||
         drive.solutionType == TSolutionType::stMultiplePos;
}

void checkShaftBore(const PulleyXY& pulley, const ShaftData& shafts,
                    const std::function<void()>& onOutOfRange) {
  const std::optional<double> bore = ShaftCheck::bore(pulley, shafts);
  if (bore && (*bore < pulley.minHole || *bore > pulley.maxHole)) onOutOfRange();
}

double overallLength(const PulleyXY& driver, const PulleyXY& driven, double differential) {
  return SyncEngineMath::overallLength(driver.origin->x, driver.diameter, driven.origin->x,
                                       driven.diameter, differential);
}

}  // namespace quorvane::EngineSupport

#pragma once

// The Talvyn synchronous belt engine: the shared first-shape algorithm with the Talvyn catalogue,
// rating and noise formulas. One instance per process.

#include <memory>

#include "quorvane_belt_data/calculation/data/talvyn_data.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/calculation/synchronous_line_engine.h"

namespace quorvane {

class Talvyn final
    : public SynchronousLineEngine<Talvyn, SynchronousEngine, TalvynData, LineCards::talvyn> {
 public:
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;
};

}  // namespace quorvane

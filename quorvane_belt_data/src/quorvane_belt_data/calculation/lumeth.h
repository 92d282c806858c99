#pragma once

// The Lumeth synchronous belt engine: the shared synchronous algorithm in its second shape, with
// the Lumeth catalogue, rating and noise. One instance per process.

#include <memory>

#include "quorvane_belt_data/calculation/data/lumeth_data.h"
#include "quorvane_belt_data/calculation/second_shape_engine.h"
#include "quorvane_belt_data/calculation/synchronous_line_engine.h"

namespace quorvane {

class Lumeth final
    : public SynchronousLineEngine<Lumeth, SecondShapeEngine, LumethData, LineCards::lumeth> {
 public:
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;
};

}  // namespace quorvane

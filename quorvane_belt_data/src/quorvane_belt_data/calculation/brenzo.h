#pragma once

// The Brenzo synchronous belt engine: the shared synchronous algorithm in its second shape, with
// the Brenzo catalogue, rating and noise. One instance per process.

#include <memory>

#include "quorvane_belt_data/calculation/data/brenzo_data.h"
#include "quorvane_belt_data/calculation/second_shape_engine.h"
#include "quorvane_belt_data/calculation/synchronous_line_engine.h"

namespace quorvane {

class Brenzo final
    : public SynchronousLineEngine<Brenzo, SecondShapeEngine, BrenzoData, LineCards::brenzo> {
 public:
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;
};

}  // namespace quorvane

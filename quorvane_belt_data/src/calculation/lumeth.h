#pragma once

// The Lumeth synchronous belt engine: the shared synchronous algorithm in its second shape, with
// the Lumeth catalogue, rating and noise. One instance per process.

#include <memory>

#include "calculation/data/lumeth_data.h"
#include "calculation/second_shape_engine.h"
#include "calculation/synchronous_line_engine.h"

namespace quorvane {

class Lumeth final
    : public SynchronousLineEngine<SecondShapeEngine, LumethData, LineCards::lumeth> {
 public:
  static Lumeth& instance();
  // Drops the instance so that the next use starts fresh (tests).
  static void resetInstance();

  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;

 protected:
  std::shared_ptr<const SyncBeltData> lineData() const override;

 private:
  static std::unique_ptr<Lumeth> _instance;
};

}  // namespace quorvane

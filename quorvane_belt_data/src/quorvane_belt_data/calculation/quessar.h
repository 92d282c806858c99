#pragma once

// The Quessar synchronous belt engine: the second shape without flange data or selection chart,
// with its own pulley prices, the finished-stock-bore sprockets and a result row that keeps only
// stock belts. One instance per process.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quorvane_belt_data/calculation/data/quessar_data.h"
#include "quorvane_belt_data/calculation/second_shape_engine.h"
#include "quorvane_belt_data/calculation/synchronous_line_engine.h"

namespace quorvane {

class Quessar final
    : public SynchronousLineEngine<Quessar, SecondShapeEngine, QuessarData, LineCards::quessar> {
 public:
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;

  void _processDrive(PulleyXY& pulley, const SyncBeltData& beltData, BeltDriveXY& drive, int column,
                     int row, const BeltDriveType& type) override;
  // The shaft check of the other lines, then an "FSB" sprocket must sit on one of the stock
  // bores of its width and tooth count (entry `entry` of row `row` of section `shortName`).
  void validateShaftSize(BeltDriveXY& drive, int pulleyIndex, int row, int entry,
                         const std::string& shortName, const std::function<void()>& onOutOfRange);
  using SynchronousEngine::validateShaftSize;

 protected:
  void checkShaft(BeltDriveXY& drive, int pulleyIndex, int row, int column,
                  const BeltDriveType& type, const std::function<void()>& onOutOfRange) override;
  // A finished-bore sprocket is not used on a metric shaft of given size.
  bool excludedEntry(const PulleyXY& pulley, bool manualPass) const override;
  // Only stock combinations of length and width become rows.
  bool offersRow(const BeltDriveType& type, const SyncBeltData& beltData,
                 const Belt& belt) const override;
  // "Silver!" for the 48 mm 8M belt.
  std::string lineWarning(const BeltDriveType& type, const Belt& belt) const override;
};

}  // namespace quorvane

#pragma once

// The catalogue questions every synchronous engine asks its line's accessor class, forwarded
// once, and the line's card: a line engine derives from SynchronousLineEngine<Frame, LineData,
// Card> and its own header holds only what is that line's (ratings, noise, catalogue).

#include <string>
#include <vector>

#include "calculation/line_cards.h"
#include "models/belt_drive_type.h"
#include "models/common_belt_models/centre_distance_allowance.h"
#include "models/sync_belt_data.h"

namespace quorvane {

template <class Frame, class LineData, const SynchronousLineCard& Card>
class SynchronousLineEngine : public Frame {
 public:
  const SynchronousLineCard& card() const override { return Card; }

 protected:
  const std::vector<BeltDriveType>& lineBelts() const override { return LineData::belts; }
  CentreDistanceAllowance getCDALim(const BeltDriveType& type, const SyncBeltData& beltData,
                                    double length, double fallbackLength) const override {
    return LineData::getCDALim(type, beltData, length, fallbackLength);
  }
  double getCosts(const BeltDriveType& type, const SyncBeltData& beltData, double length,
                  double width) const override {
    return LineData::getCosts(type, beltData, length, width);
  }
  std::string getBeltSAPNumber(const BeltDriveType& type, const SyncBeltData& beltData,
                               double length, double width) const override {
    return LineData::getBeltSAPNumber(type, beltData, length, width);
  }
  std::string getShortName(const BeltDriveType& type, double width) const override {
    return LineData::getShortName(type, width);
  }
  int diameterToNt(const BeltDriveType& type, const SyncBeltData& beltData,
                   double diameter) const override {
    return LineData::diameterToNt(type, beltData, diameter);
  }
  double getSPDim(const BeltDriveType& type, const SyncBeltData& beltData,
                  double width) const override {
    return LineData::getSPDim(type, beltData, width);
  }
};

}  // namespace quorvane

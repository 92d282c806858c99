#pragma once

// The catalogue questions every synchronous engine asks its line's accessor class, forwarded
// once, with the line's card, catalogue and single instance: a line engine derives from
// SynchronousLineEngine<Line, Frame, LineData, Card> and its own header holds only what is that
// line's (ratings, noise, pulley details, shaft checks).

#include <memory>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"
#include "quorvane_belt_data/models/sync_belt_data.h"

namespace quorvane {

template <class Line, class Frame, class LineData, const SynchronousLineCard& Card>
class SynchronousLineEngine : public Frame {
 public:
  // The line's single engine, created on first use.
  static Line& instance() {
    if (!_instance) _instance = std::make_unique<Line>();
    return *_instance;
  }
  // Drops the instance so that the next use starts fresh (tests).
  static void resetInstance() { _instance.reset(); }

  const SynchronousLineCard& card() const override { return Card; }

 protected:
  std::shared_ptr<const SyncBeltData> lineData() const override {
    if (this->run_.line()) return this->run_.line();
    return std::static_pointer_cast<const SyncBeltData>(lineCatalogue(Card.line));
  }
  const std::vector<BeltDriveType>& lineBelts() const override { return LineData::belts; }
  const CentreDistanceAllowance& getCDALim(const BeltDriveType& type, const SyncBeltData& beltData,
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

 private:
  static inline std::unique_ptr<Line> _instance;
};

}  // namespace quorvane

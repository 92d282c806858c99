#pragma once

// The catalogue questions the friction engine frame asks its line's accessor class, forwarded
// once, with the line's card and catalogue: Dravik and Ostrel derive from
// FrictionLineEngine<LineData, Card> and their own headers hold only what is that line's (passes,
// pulley details, tensioning, row).

#include <memory>
#include <vector>

#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"
#include "quorvane_belt_data/models/v_belt_data.h"

namespace quorvane {

template <class LineData, const FrictionLineCard& Card>
class FrictionLineEngine : public FrictionEngine {
 public:
  const FrictionLineCard& card() const override { return Card; }

 protected:
  std::shared_ptr<const VBeltData> providerData() const override {
    return std::static_pointer_cast<const VBeltData>(lineCatalogue(Card.line));
  }
  const std::vector<double>& rowDiameters(const CatalogueIndex::Section& section) const override {
    return LineData::standardDiameters(section);
  }
  const CentreDistanceAllowance& allowanceFor(const BeltDriveType& type, const VBeltData& data,
                                              double length, double currentLength) const override {
    return LineData::getCDALim(type, data, length, currentLength);
  }
  std::vector<const CentreDistanceAllowance*> allowancesFor(
      const BeltDriveType& type, const VBeltData& data,
      const std::vector<double>& lengths) const override {
    return LineData::getCDALims(type, data, lengths);
  }
  void firstPass(const std::vector<double>& driverGrooves, const std::vector<double>& drivenGrooves,
                 int driverPosition, int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                 const Point& desiredOrigin, bool strict) override {
    LineData::initialMicroOptimization(driverGrooves, drivenGrooves, driverPosition, drivenPosition,
                                       task, drive, desiredOrigin, strict);
  }
};

}  // namespace quorvane

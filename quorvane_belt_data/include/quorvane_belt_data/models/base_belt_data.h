#pragma once

#include <optional>
#include <vector>

#include "quorvane_belt_data/models/catalogue_index.h"
#include "quorvane_belt_data/models/common_belt_models/back_side_diameter_differential.h"
#include "quorvane_belt_data/models/common_belt_models/base_belt_length.h"
#include "quorvane_belt_data/models/common_belt_models/basic_section_datum.h"
#include "quorvane_belt_data/models/common_belt_models/belt_length_correction.h"
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"
#include "quorvane_belt_data/models/common_belt_models/datum_diameter_differential.h"
#include "quorvane_belt_data/models/common_belt_models/maximum_belt_speed.h"
#include "quorvane_belt_data/models/common_belt_models/multi_pulley_datum.h"
#include "quorvane_belt_data/models/common_belt_models/outside_diameter_differential.h"
#include "quorvane_belt_data/models/common_belt_models/overall_belt_speed.h"
#include "quorvane_belt_data/models/common_belt_models/power_rating_constant.h"
#include "quorvane_belt_data/models/common_belt_models/recommended_pulley_diameter.h"
#include "quorvane_belt_data/models/common_belt_models/section_selection_graph.h"
#include "quorvane_belt_data/models/common_belt_models/standard_pulley_dimension.h"
#include "quorvane_belt_data/models/common_belt_models/standard_stock_size.h"
#include "quorvane_belt_data/models/common_belt_models/teeth_correction.h"

namespace quorvane {

// The catalogue of one belt product line as the row lists of its tables, in file order.
// Built once per load and never changed; readers share it. The four optional lists are
// absent (not empty) in the kind of catalogue whose reader never reads that table: callers
// treat an absent list like an empty one.
class BaseBeltData {
 public:
  std::vector<BasicSectionDatum> basicSectionData;
  std::vector<MultiPulleyDatum> multiPulleyData;
  std::optional<std::vector<DatumDiameterDifferential>> datumDiameterDifferentials;
  std::vector<OutsideDiameterDifferential> outsideDiameterDifferentials;
  std::vector<BackSideDiameterDifferential> backsideDiameterDifferentials;
  std::vector<StandardPulleyDimension> standardPulleyDimensions;
  std::vector<CentreDistanceAllowance> centreDistanceAllowances;
  std::vector<PowerRatingConstant> powerRatingConstants;
  std::vector<StandardStockSize> standardStockSizes;
  std::vector<RecommendedPulleyDiameter> recommendedPulleyDiameters;
  std::vector<SectionSelectionGraph> sectionSelectionGraphs;
  std::vector<MaximumBeltSpeed> maximumBeltSpeed;
  std::vector<OverallBeltSpeed> overallBeltSpeed;
  std::optional<std::vector<BaseBeltLength>> baseBeltLength;
  std::optional<std::vector<TeethCorrection>> teethCorrection;
  std::optional<std::vector<BeltLengthCorrection>> beltLengthCorrection;

  virtual ~BaseBeltData() = default;

  // The numbers the calculation searches, grouped by section; read at the first call (the loader
  // calls it at load). Safe to call from several threads.
  const CatalogueIndex& index() const { return indexHolder_.get(*this); }

  bool operator==(const BaseBeltData&) const = default;

 protected:
  BaseBeltData() = default;
  BaseBeltData(const BaseBeltData&) = default;
  BaseBeltData(BaseBeltData&&) = default;
  BaseBeltData& operator=(const BaseBeltData&) = default;
  BaseBeltData& operator=(BaseBeltData&&) = default;

 private:
  CatalogueIndexHolder indexHolder_;
};

}  // namespace quorvane

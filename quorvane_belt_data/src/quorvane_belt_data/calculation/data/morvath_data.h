#pragma once

#include <optional>
#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Morvath line (codes 142-143).
class MorvathData : public SynchronousLineData<MorvathData> {
 public:
  static inline const std::vector<BeltDriveType> belts{BeltDriveType::stNaMorvath8M,
                                                       BeltDriveType::stNaMorvath14M};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaMorvath8M, -1, "", "8M ZQF"},
      {BeltDriveType::stNaMorvath14M, -1, "", "14M ZQF"},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::beltWidthA;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::decimalNumber;

  // Minimum slack-off allowance by flange case: 0 none flanged, 1 one flanged, 2 both flanged,
  // any other value the plain column. 0 without a row or for an unreadable cell.
  static double getMSOA(const CentreDistanceAllowance& allowance, int flangeCase);
  static double getMSOA(const std::optional<CentreDistanceAllowance>& allowance, int flangeCase);
  // The same from a row's limits read at load.
  static double getMSOA(const CatalogueIndex::AllowanceLimits& limits, int flangeCase) {
    switch (flangeCase) {
      case 0:
        return limits.minSlackOffNoneFlanged;
      case 1:
        return limits.minSlackOffOneNotFlanged;
      case 2:
        return limits.minSlackOffAllFlanged;
      default:
        return limits.minSlackOff;
    }
  }
};

}  // namespace quorvane

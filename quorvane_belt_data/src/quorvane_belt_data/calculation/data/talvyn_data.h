#pragma once

#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Talvyn line (codes 138-141).
class TalvynData : public SynchronousLineData<TalvynData> {
 public:
  static inline const std::vector<BeltDriveType> belts{
      BeltDriveType::stNaTalvyn5M, BeltDriveType::stNaTalvyn8M, BeltDriveType::stNaTalvyn14M,
      BeltDriveType::stNaTalvyn20M};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaTalvyn5M, -1, "", "5M"},
      {BeltDriveType::stNaTalvyn8M, -1, "", "8M"},
      {BeltDriveType::stNaTalvyn14M, -1, "", "14M"},
      {BeltDriveType::stNaTalvyn20M, -1, "", "20M"},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::extraColumnName1;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::decimalNumber;
};

}  // namespace quorvane
